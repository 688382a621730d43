#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the game's speed and memory figures (see bench/README.md).

  bench/run.py [--build DIR] [--before DIR] [--runs N] [--frames N] [--desktop] [--no-callgrind]

--build   the release build to measure (default build/release)
--before  a build of an earlier commit (bench/build_baseline.sh), measured in the same run,
          interleaved with --build, and shown beside it
--runs    runs of each process measure (default 15); min and median are shown
--frames  repeats of each frame measure (default 60)
--desktop also the peak RSS and CPU of the playthrough in the desktop window (Xvfb, real time)
--no-callgrind  leave out the instruction counts (valgrind's callgrind, one run each)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PLAYTHROUGH = os.path.join(HERE, "playthrough.qa")


def frames_of(script):
    """Frames a QA script lets pass: waits round(S * 60), one after each input command."""
    n = 0
    for line in open(script, encoding="utf-8"):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "wait":
            n += int(float(words[1]) * 60 + 0.5)
        elif words[0] in ("tap", "down", "move", "up", "cancel", "type", "enter") or line.startswith("key back"):
            n += 1
    return n


def game_binary(build):
    for name in ("tavrin-headless", "tavrin"):
        path = os.path.join(build, name)
        if os.access(path, os.X_OK):
            return path
    sys.exit(f"no game binary in {build}")


def assets_of(build):
    """The asset folder of the source tree the build was made from."""
    cache = os.path.join(build, "CMakeCache.txt")
    for line in open(cache, encoding="utf-8"):
        if line.startswith("CMAKE_HOME_DIRECTORY:"):
            return os.path.join(line.split("=", 1)[1].strip(), "assets")
    return os.path.join(ROOT, "assets")


def load():
    """The machine's load, printed beside every figure (the machine is shared)."""
    one, five, _ = os.getloadavg()
    return f"[load {one:.1f}/{five:.1f} on {os.cpu_count()} cores]"


GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run_once(cmd, env, must_pass=True):
    """Wall seconds, peak RSS (bytes) and CPU seconds of the game process itself.

    GNU time forks and execs the game, so its figure is the game's own peak (about 1 MB of the
    launcher before exec), not Python's; without it, wait4's figure counts the Python process
    forked for the launch and says so. Exits on failure (None if not must_pass)."""
    report = None
    if GNU_TIME:
        fd, report = tempfile.mkstemp(prefix="tavrin-bench-time-")
        os.close(fd)
        cmd = [GNU_TIME, "-o", report, "-f", "%M %U %S"] + cmd
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - t0
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    rss, cpu = usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime
    if report:
        try:
            words = open(report, encoding="utf-8").read().split("\n")[-2].split()
            rss, cpu = int(words[0]) * 1024, float(words[1]) + float(words[2])
        except (IndexError, ValueError):
            pass
        os.unlink(report)
    if proc.returncode != 0:
        if not must_pass:
            print(f"    {' '.join(cmd)}: exit {proc.returncode}: {err.strip()[-2000:]}")
            return None
        sys.exit(f"{' '.join(cmd)}: exit {proc.returncode}\n{err}")
    return wall, rss, cpu


def instructions(cmd, env):
    """Instructions the process runs (callgrind's count: stable on a loaded machine), or None."""
    if not shutil.which("valgrind"):
        return None
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in out.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    return None


def tmpfs():
    return "/dev/shm" if os.path.isdir("/dev/shm") else tempfile.gettempdir()


def disk():
    """A folder on the machine's disk (not tmpfs): saves there pay their real fsync."""
    for d in (os.environ.get("TAVRIN_BENCH_DISK"), os.path.join(ROOT, "build"), tempfile.gettempdir()):
        if d and os.path.isdir(d) and os.access(d, os.W_OK):
            return d
    return tempfile.gettempdir()


def headless_figures(builds, runs, callgrind):
    """Playthrough and start-up, the builds interleaved run by run; fresh data folder each run,
    on tmpfs and on the disk."""
    one_frame = os.path.join(tempfile.mkdtemp(dir=tmpfs(), prefix="tavrin-bench-"), "first_frame.qa")
    with open(one_frame, "w", encoding="utf-8") as f:
        f.write("wait 0.0167\n")
    frames = frames_of(PLAYTHROUGH)
    places = (("tmpfs", tmpfs()), ("disk", disk()))
    keys = [(what, place) for what in ("play", "start") for place, _ in places]
    results = {label: {k: {"wall": [], "rss": [], "load": []} for k in keys} for label, _ in builds}
    for _ in range(runs):
        for label, build in builds:
            env = dict(os.environ, TAVRIN_ASSETS=assets_of(build))
            binary = game_binary(build)
            for what, place in keys:
                script = PLAYTHROUGH if what == "play" else one_frame
                data = tempfile.mkdtemp(dir=dict(places)[place], prefix="tavrin-bench-data-")
                try:
                    wall, rss, _ = run_once([binary, "--headless", "--script", script, "--data-dir", data], env)
                finally:
                    shutil.rmtree(data, ignore_errors=True)
                r = results[label][(what, place)]
                r["wall"].append(wall)
                r["rss"].append(rss)
                r["load"].append(os.getloadavg()[0])
    counts = {}
    if callgrind:
        for label, build in builds:
            env = dict(os.environ, TAVRIN_ASSETS=assets_of(build))
            for what, script in (("play", PLAYTHROUGH), ("start", one_frame)):
                data = tempfile.mkdtemp(dir=tmpfs(), prefix="tavrin-bench-data-")
                try:
                    counts[(label, what)] = (instructions([game_binary(build), "--headless", "--script", script,
                                                           "--data-dir", data], env), load())
                finally:
                    shutil.rmtree(data, ignore_errors=True)
    shutil.rmtree(os.path.dirname(one_frame), ignore_errors=True)
    game_seconds = frames / 60
    print(f"Headless playthrough: {frames} frames, {game_seconds:.1f} game seconds; data folders on {tmpfs()} "
          f"(tmpfs) and on {disk()} (disk); {runs} runs each, interleaved; peak RSS of the game process "
          f"({'GNU time' if GNU_TIME else 'wait4, counting the forked launcher'})")
    for label, build in builds:
        print(f"  {label:7} {os.path.basename(game_binary(build))}")
        for (what, place) in keys:
            r = results[label][(what, place)]
            w_min, w_med = min(r["wall"]), statistics.median(r["wall"])
            loads = f"[load {min(r['load']):.1f}-{max(r['load']):.1f} on {os.cpu_count()} cores]"
            if what == "play":
                print(f"    playthrough, {place:5}  median {w_med * 1000:7.1f} ms (min {w_min * 1000:.1f}): "
                      f"{game_seconds / w_med:6.0f}x real time; peak RSS {statistics.median(r['rss']) / 1e6:.1f} MB "
                      f"(max {max(r['rss']) / 1e6:.1f}) {loads}")
            else:
                print(f"    start-up + 1 frame, {place:5} median {w_med * 1000:7.1f} ms (min {w_min * 1000:.1f}), "
                      f"launch to exit; peak RSS {statistics.median(r['rss']) / 1e6:.1f} MB {loads}")
        for what, name in (("play", "playthrough"), ("start", "start-up + 1 frame")):
            n, at = counts.get((label, what), (None, ""))
            if n:
                print(f"    {name:20} {n / 1e6:9.1f} M instructions (callgrind) {at}")
    if callgrind and len(builds) == 2:
        for what, name in (("play", "playthrough"), ("start", "start-up + 1 frame")):
            before, after = counts.get((builds[0][0], what), (None,))[0], counts.get((builds[1][0], what), (None,))[0]
            if before and after:
                change = 100 * (1 - after / before)
                print(f"  {name}: {abs(change):.1f} % {'fewer' if change >= 0 else 'more'} instructions after")
    return results


def desktop_figures(label, build):
    """The playthrough in the desktop window: peak RSS and CPU of the game process."""
    binary = os.path.join(build, "tavrin")
    if not shutil.which("xvfb-run"):
        print(f"  {label:7} desktop: no xvfb-run, left out")
        return
    data = tempfile.mkdtemp(dir=disk(), prefix="tavrin-bench-data-")
    log = os.path.join(data, "log")
    env = dict(os.environ, TAVRIN_ASSETS=assets_of(build), SDL_AUDIODRIVER="dummy")
    # xvfb-run runs the command given; GNU time inside it measures the game alone, not Xvfb.
    cmd = [binary, "--script", PLAYTHROUGH, "--data-dir", data, "--window", "768x1024"]
    wrapped = [GNU_TIME, "-o", log, "-f", "%M %U %S"] + cmd if GNU_TIME else cmd
    t0 = time.perf_counter()
    out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 768x1024x24"] + wrapped + ["--verbose"], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - t0
    figures = None
    try:
        words = open(log, encoding="utf-8").read().split("\n")[-2].split()
        figures = int(words[0]) * 1024, float(words[1]) + float(words[2])
    except (OSError, IndexError, ValueError):
        pass
    shutil.rmtree(data, ignore_errors=True)
    drawn = [line.split("drawing with ", 1)[1] for line in out.stderr.splitlines() if "drawing with " in line]
    if out.returncode != 0 or not figures:
        print(f"  {label:7} desktop playthrough did not finish (exit {out.returncode}): no figure")
        return
    rss, cpu = figures
    print(f"  {label:7} desktop playthrough in a window: peak RSS {rss / 1e6:.1f} MB, CPU {cpu:.1f} s "
          f"({wall:.0f} s wall; {drawn[0] if drawn else 'renderer not logged'}) {load()}")


def frame_figures(label, build, repeats):
    binary = os.path.join(build, "tavrin_frames")
    if not os.access(binary, os.X_OK):
        print(f"  {label:7} no tavrin_frames in {build}: frame figures left out")
        return
    env = dict(os.environ, TAVRIN_ASSETS=assets_of(build))
    cmd = [binary, PLAYTHROUGH, str(repeats)]
    if not env.get("DISPLAY"):
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
    out = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"{' '.join(cmd)}: exit {out.returncode}\n{out.stderr}")
    print(f"  {label}:")
    for line in out.stdout.splitlines():
        print("    " + line)
    if out.stderr.strip():
        print("    (" + out.stderr.strip() + ")")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--before")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--frames", type=int, default=60)
    ap.add_argument("--desktop", action="store_true")
    ap.add_argument("--no-callgrind", action="store_true")
    args = ap.parse_args()
    builds = ([("before", args.before)] if args.before else []) + [("after" if args.before else "this", args.build)]
    headless_figures(builds, max(1, args.runs), not args.no_callgrind)
    print(f"Frames (median of repeats, ms; engine and floor interleaved frame by frame) {load()}:")
    for label, build in builds:
        frame_figures(label, build, max(1, args.frames))
    if args.desktop:
        print("Desktop:")
        for label, build in builds:
            desktop_figures(label, build)


if __name__ == "__main__":
    main()
