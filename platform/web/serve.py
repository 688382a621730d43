#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Serves the web site of the game as a static host should (platform/web/run.sh starts it):

- FILE.br / FILE.gz beside FILE are sent instead of it when the browser accepts brotli / gzip,
  with Content-Encoding and Vary: Accept-Encoding;
- Content-Type by extension (application/wasm for the code, application/manifest+json, ...);
- names with a content hash (name.0123456789ab.ext) are cached for a year as immutable; the page,
  the service worker and the manifest are revalidated on every load (no-cache);
- an ETag and Last-Modified on every file, and 304 Not Modified for a request that has it;
- HTTP/1.1 with keep-alive; a folder asked for without its trailing slash is redirected to it.

  serve.py [--port N] [--bind ADDR] [--quiet] DIR
"""
import argparse
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".pack": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".mp3": "audio/mpeg",
    ".opus": "audio/ogg",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
    ".plist": "application/xml",
}
HASHED = re.compile(r"\.[0-9a-f]{12}\.[A-Za-z0-9]+$")


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)

    def do_GET(self):
        self.respond(True)

    def do_HEAD(self):
        self.respond(False)

    def respond(self, body):
        parts = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(parts.path)
        full = self.translate_path(path)  # drops ".." and the like: stays inside the folder
        if not path.endswith("/") and os.path.isdir(full):
            self.send_response(301)
            self.send_header("Location", urllib.parse.quote(path) + "/" + ("?" + parts.query if parts.query else ""))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.endswith("/"):
            full = os.path.join(full, "index.html")
        if not os.path.isfile(full):
            self.send_error(404, "Not found")
            return
        name = os.path.basename(full)
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        send, encoding = full, None
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(full + ext):
                send, encoding = full + ext, enc
                break
        try:
            f = open(send, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return
        with f:
            st = os.fstat(f.fileno())
            size = st.st_size
            # The validators of what is sent (each encoding is a file of its own).
            etag = f'"{st.st_mtime_ns:x}-{size:x}{"-" + encoding if encoding else ""}"'
            modified = email.utils.formatdate(int(st.st_mtime), usegmt=True)
            match = self.headers.get("If-None-Match")
            since = self.headers.get("If-Modified-Since")
            fresh = False
            if match is not None:
                fresh = etag in [t.strip().removeprefix("W/") for t in match.split(",")] or match.strip() == "*"
            elif since:
                try:
                    fresh = int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
                except (TypeError, ValueError):
                    fresh = False
            self.send_response(304 if fresh else 200)
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", modified)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
            if not fresh:
                self.send_header("Content-Length", str(size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            if os.path.isfile(full + ".br") or os.path.isfile(full + ".gz"):
                self.send_header("Vary", "Accept-Encoding")
            if HASHED.search(name):
                self.send_header("Cache-Control", "public, max-age=31536000, immutable")
            else:
                self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if body and not fresh:
                self.copyfile(f, self.wfile)


def main():
    ap = argparse.ArgumentParser(description="Serves the game's web site with pre-compressed files.")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("dir")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        print(f"serve.py: no index.html in {a.dir}", file=sys.stderr)
        sys.exit(2)
    Handler.quiet = a.quiet
    handler = lambda *args, **kw: Handler(*args, directory=a.dir, **kw)  # noqa: E731
    server = http.server.ThreadingHTTPServer((a.bind, a.port), handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
