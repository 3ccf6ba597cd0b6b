#!/usr/bin/env python3
"""Serves the web build (build/web) for a browser: scripts/web runs it.

    python3 web/serve.py DIR PORT [BIND]

Beside plain files it sends the precompressed copies web/postbuild.cjs writes (NAME.br, NAME.gz)
to browsers that accept them, with Content-Encoding set, and answers revalidations with 304
(ETag, Cache-Control: no-cache), so the service worker's install after a first visit costs no
second download. Only files inside DIR are served.
"""
import email.utils
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def do_HEAD(self):
        self.serve(send_body=False)

    def do_GET(self):
        self.serve(send_body=True)

    def serve(self, send_body):
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "ramkart.html"
        path = os.path.realpath(os.path.join(self.root, name))
        if not path.startswith(self.root + os.sep) or not os.path.isfile(path) or name.endswith((".br", ".gz")):
            self.send_error(404)
            return
        accepted = [part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")]
        encoding, sent = None, path
        for enc, suffix in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + suffix):
                encoding, sent = enc, path + suffix
                break
        st = os.stat(sent)
        etag = '"%s"' % hashlib.sha1(("%s %d %d" % (sent, st.st_size, st.st_mtime_ns)).encode()).hexdigest()[:20]
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if send_body:
            with open(sent, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: serve.py DIR PORT [BIND]")
    Handler.root = os.path.realpath(sys.argv[1])
    bind = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((bind, int(sys.argv[2])), Handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
