#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the game's speed and memory figures (see bench/README.md).

  bench/run.py [--build DIR] [--before DIR] [--runs N] [--frames N] [--desktop]

--build   the release build to measure (default build/release)
--before  a build of an earlier commit (bench/build_baseline.sh), measured in the same run,
          interleaved with --build, and shown beside it
--runs    runs of each process measure (default 15); min and median are shown
--frames  repeats of each frame measure (default 60)
--desktop also the peak RSS of the playthrough in the desktop window (under Xvfb, real time)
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


def run_once(cmd, env, must_pass=True):
    """Wall seconds and peak RSS (bytes) of one process; exits on failure (None if not must_pass)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - t0
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        if not must_pass:
            print(f"    {' '.join(cmd)}: exit {proc.returncode}: {err.strip()}")
            return None
        sys.exit(f"{' '.join(cmd)}: exit {proc.returncode}\n{err}")
    return wall, usage.ru_maxrss * 1024


def tmpfs():
    return "/dev/shm" if os.path.isdir("/dev/shm") else tempfile.gettempdir()


def headless_figures(builds, runs):
    """Playthrough and start-up, the builds interleaved run by run; fresh data folder each run."""
    one_frame = os.path.join(tempfile.mkdtemp(dir=tmpfs(), prefix="tavrin-bench-"), "first_frame.qa")
    with open(one_frame, "w", encoding="utf-8") as f:
        f.write("wait 0.0167\n")
    frames = frames_of(PLAYTHROUGH)
    results = {label: {"play": [], "rss": [], "start": []} for label, _ in builds}
    for _ in range(runs):
        for label, build in builds:
            env = dict(os.environ, TAVRIN_ASSETS=assets_of(build))
            binary = game_binary(build)
            for key, script in (("play", PLAYTHROUGH), ("start", one_frame)):
                data = tempfile.mkdtemp(dir=tmpfs(), prefix="tavrin-bench-data-")
                try:
                    wall, rss = run_once([binary, "--headless", "--script", script, "--data-dir", data], env)
                finally:
                    shutil.rmtree(data, ignore_errors=True)
                results[label][key].append(wall)
                if key == "play":
                    results[label]["rss"].append(rss)
    shutil.rmtree(os.path.dirname(one_frame), ignore_errors=True)
    game_seconds = frames / 60
    print(f"Headless playthrough: {frames} frames, {game_seconds:.1f} game seconds; data folder on {tmpfs()}; "
          f"{runs} runs each, interleaved")
    for label, build in builds:
        r = results[label]
        play_min, play_med = min(r["play"]), statistics.median(r["play"])
        print(f"  {label:7} {os.path.basename(game_binary(build))}")
        print(f"    playthrough        median {play_med * 1000:7.1f} ms (min {play_min * 1000:.1f}): "
              f"{game_seconds / play_med:7.0f}x real time (best {game_seconds / play_min:.0f}x)")
        print(f"    start-up + 1 frame median {statistics.median(r['start']) * 1000:7.1f} ms "
              f"(min {min(r['start']) * 1000:.1f}), launch to exit")
        print(f"    peak RSS           median {statistics.median(r['rss']) / 1e6:7.1f} MB (max {max(r['rss']) / 1e6:.1f})")
    return results


def desktop_rss(label, build):
    binary = os.path.join(build, "tavrin")
    if not shutil.which("xvfb-run"):
        print(f"  {label:7} desktop: no xvfb-run, left out")
        return
    data = tempfile.mkdtemp(dir=tmpfs(), prefix="tavrin-bench-data-")
    env = dict(os.environ, TAVRIN_ASSETS=assets_of(build), SDL_AUDIODRIVER="dummy")
    try:
        got = run_once(["xvfb-run", "-a", "-s", "-screen 0 768x1024x24", binary, "--script", PLAYTHROUGH,
                        "--data-dir", data, "--window", "768x1024"], env, must_pass=False)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    if not got:
        print(f"  {label:7} desktop playthrough did not finish: no figure")
        return
    wall, rss = got
    # xvfb-run waits for the game: its peak is the game's (the largest child).
    print(f"  {label:7} desktop playthrough in a window: peak RSS {rss / 1e6:.1f} MB ({wall:.0f} s)")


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
    args = ap.parse_args()
    builds = ([("before", args.before)] if args.before else []) + [("after" if args.before else "this", args.build)]
    headless_figures(builds, max(1, args.runs))
    print("Frames (median of repeats, ms; engine and floor interleaved frame by frame):")
    for label, build in builds:
        frame_figures(label, build, max(1, args.frames))
    if args.desktop:
        print("Desktop:")
        for label, build in builds:
            desktop_rss(label, build)


if __name__ == "__main__":
    main()
