#!/usr/bin/python3
"""Quillfin's HTTP test server: a small threaded HTTP/1.1 server for the tests.

Usage: http_test_server.py [--root FOLDER] [--exit-on-stdin-eof] [--verbose]
                           [--tls-cert FILE --tls-key FILE]

It listens on 127.0.0.1 on a port the system chooses and prints that port,
alone, on its first line of standard output; nothing else goes to standard
output. With --exit-on-stdin-eof it ends as soon as its standard input closes,
so a test process that dies never leaves a server behind. With --tls-cert and
--tls-key it speaks HTTPS with that certificate. Connections are kept alive
(HTTP/1.1) until the client closes them, asks for "Connection: close" or stays
idle for 60 seconds.

Every response of a route carries Content-Length (or chunked encoding where
the route says so), so keep-alive holds across all of them. HEAD works on
every route and sends the headers of the GET without the body. Numbers in a
query are decimal; times are seconds and may have a fraction.

Routes (the names below shadow files of the same name in the fixture folder):

  /stats                 text "connections N\\nrequests M\\n": the TCP connections
                         opened and the requests answered since start or the
                         last reset. /stats, /stats/reset and /log are never
                         counted; a connection counts once, at its first counted
                         request, so a client that reuses its connection for a
                         second request adds 1 request and no connection.
  /stats/reset           sets both counts to 0 and empties the request log.
  /log                   the request log: one "METHOD target" line per counted
                         request since start or the last reset.
  /echo                  the body is the request as received: request line,
                         header lines (CR LF ends each), a blank line, then the
                         request body if any. Any method.
  /form                  GET: a small HTML page with a POST form whose action
                         is /form (fields "name" and "comment"). POST: the body
                         is the request body as received; the request's
                         Content-Type comes back in "X-Request-Content-Type".
  /status/<code>         answers with that status code and a short text body.
  /respond?status=S&header=H&body=B&type=T
                         a response of your making: status S (200), each
                         "header" parameter one raw header line ("Name: value",
                         repeatable), body B (empty), Content-Type T
                         (text/plain).
  /cookies/set?c=V[&c=V...][&status=S&location=L]
                         one Set-Cookie header per "c" parameter, in order, with
                         V sent verbatim (attributes included: "a=1; Domain=x;
                         Path=/p; Secure; HttpOnly; Max-Age=60; Expires=...").
                         Inside V, "{+N}" or "{-N}" becomes the HTTP date N
                         seconds after or before now, for Expires attributes.
                         Status S (200) and a Location header when given make
                         it a redirect (a login form's answer). The body lists
                         the Set-Cookie values sent, one a line.
  /cookies/many?n=N&size=B&prefix=P&next=URL
                         N Set-Cookie headers (10000) in one response, the
                         cookies P0, P1, ... (prefix "c") with values of B bytes
                         (10); the body is the count, or with next an HTML page
                         linking to URL.
  /cookies/show          the body is the request's Cookie header (empty if none).
  /auth/basic[/<path>]?user=U&password=P&realm=R
                         asks for Basic authorization of user U ("user") with
                         password P ("secret"): without them or with others, 401
                         with 'WWW-Authenticate: Basic realm="R"' (realm
                         "Quillfin Test") and body "unauthorized"; with them,
                         the fixture file <path> when a path is given, else 200
                         with body "authorized: U".
  /redirect/<code>?to=URL
                         a redirect (301, 302, 303, 307 or 308) to URL ("/"),
                         sent as given: relative, absolute or another scheme.
  /redirect/chain/<n>?code=C&to=URL
                         n redirects with code C (302): chain/n goes to
                         chain/n-1 (the query kept) ... chain/0 goes to URL, or
                         answers 200 "end of chain" when no URL is given.
  /redirect/loop/a, /redirect/loop/b?code=C
                         a and b redirect to each other for ever (code C, 302).
  /slow?delay=S&body=B   waits S seconds (5) before the status line, then
                         answers 200 with body B ("slow").
  /trickle?chunks=N&size=B&pause=S&chunked=1&length=L
                         N chunks (10) of B bytes (100) with a pause of S
                         seconds (0.2) before each; Content-Length is the total
                         (or L, announced and never reached: the connection
                         then closes after the last chunk), or chunked transfer
                         encoding with chunked=1.
  /endless?chunked=1&type=T
                         a body that never ends (the repeating pattern, as fast
                         as the client takes it) until the client closes the
                         connection: no Content-Length, or chunked transfer
                         encoding with chunked=1. Content-Type T
                         (application/octet-stream).
  /drop?length=L&sent=K  announces Content-Length L (1000), sends K bytes (100)
                         of the repeating pattern (any number, past 64 KiB too)
                         and closes the connection.
  /hang?limit=S          reads the request and never answers: no status line,
                         no byte at all, until the client closes the
                         connection (or S seconds (120) pass, then it closes).
                         A server that accepts and then stays silent (to HEAD
                         too).
  /empty?status=S        status S (200) with Content-Length: 0.
  /big?size=N&chunked=1&stall_at=K&stall=S
                         a generated body of N bytes (104857600, 100 MiB) of a
                         repeating pattern; Content-Length unless chunked=1.
                         With stall_at, the first K bytes (rounded up to 64 KiB)
                         go out at once, then nothing for S seconds (60) before
                         the rest: a transfer caught mid-body.
  /gzip?size=N&body=B&type=T
                         body B ("gzip"), or N zero bytes when size is given,
                         sent gzip-compressed ("Content-Encoding: gzip",
                         Content-Length the compressed length) whatever the
                         request's Accept-Encoding: 100 MB of zeros take about
                         100 KB on the wire. Content-Type T (text/plain).
  /close                 200 with "Connection: close", then closes.
  /malformed?kind=K      a response no server should send, then the connection
                         closes: "status" a status line that is not HTTP
                         ("HTTP/1.1 OK"), "header" a header line of 200 KiB,
                         "chunked" a chunked body whose second chunk size is not
                         a number.
  /clash/<path>          an HTML page for any path below /clash/, a file name
                         and a folder alike ("/clash/a.html" and
                         "/clash/a.html/b.html" both answer): its title and body
                         name the path, and each "link" parameter becomes a
                         link on it, as written.

Every other path is served from the fixture folder (GET and HEAD): a folder
path ending in "/" serves its index.html, a folder path without the "/" is
redirected (301) to the path with it; ".." stops at the top of the folder,
and a symbolic link that leads out of it is refused (403). Content-Type follows the extension (Python's own table, not the
system's, so results do not depend on the machine). A sidecar file
"<file>.headers" changes the response of <file>: a line "Status: NNN" sets the
status, every other "Name: value" line is added as a header; the sidecar alone
(without <file>) answers with an empty body. With it a fixture site can hold
redirects, cookies and content types in any folder. A file whose name holds a
query ("list.php?page=2", sidecar "list.php?page=2.headers") answers a request
with exactly that query, so a site can hold dynamic pages; any other query gets
the file of the path alone. tests/support/TestSite.h writes such a site from a
table.
"""

import argparse
import base64
import email.utils
import http.server
import mimetypes
import os
import posixpath
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

IDLE_TIMEOUT = 60
PATTERN_BLOCK = bytes(range(256)) * 256  # 64 KiB of a repeating pattern
DEFAULT_BIG_SIZE = 100 * 1024 * 1024

# Python's built-in table only, so content types do not depend on the machine.
mimetypes.init(files=[])


class Counters:
    def __init__(self):
        self.lock = threading.Lock()
        self.connections = 0
        self.requests = 0
        self.log = []

    def reset(self):
        with self.lock:
            self.connections = 0
            self.requests = 0
            self.log = []


COUNTERS = Counters()


def http_date(when):
    return email.utils.formatdate(when, usegmt=True)


def expand_dates(value):
    return re.sub(r"\{([+-]\d+)\}", lambda m: http_date(time.time() + int(m.group(1))), value)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = IDLE_TIMEOUT

    def version_string(self):
        return "QuillfinTest/1"

    # --- connection and request bookkeeping ---

    def setup(self):
        super().setup()
        # The head and the body go out in separate writes; without this the body
        # waits for the client's delayed acknowledgement (some 40 ms a response).
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        self.connection_counted = False

    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("http_test_server: %s\n" % (format % args))

    def do_GET(self):
        self.dispatch()

    do_HEAD = do_POST = do_PUT = do_DELETE = do_OPTIONS = do_PATCH = do_GET

    def dispatch(self):
        self.request_body = self.read_body()
        parsed = urllib.parse.urlsplit(self.path)
        self.route = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        if self.route not in ("/stats", "/stats/reset", "/log"):
            with COUNTERS.lock:
                if not self.connection_counted:
                    self.connection_counted = True
                    COUNTERS.connections += 1
                COUNTERS.requests += 1
                COUNTERS.log.append("%s %s" % (self.command, self.path))
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, socket.timeout):
            self.close_connection = True

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    # --- helpers ---

    def param(self, name, default=None):
        values = self.query.get(name)
        return values[0] if values else default

    def number(self, name, default, kind=int):
        try:
            return kind(self.param(name, default))
        except ValueError:
            return default

    def send_head(self, status, length=None, content_type="text/plain", headers=(), chunked=False):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif length is not None:
            self.send_header("Content-Length", str(length))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()

    def reply(self, status, body=b"", content_type="text/plain", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_head(status, len(body), content_type, headers)
        if self.command != "HEAD":
            self.wfile.write(body)

    def write_chunk(self, data, chunked):
        if chunked:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        else:
            self.wfile.write(data)

    def end_chunks(self, chunked):
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    # --- routes ---

    def answer(self):
        route = self.route
        if route == "/stats":
            with COUNTERS.lock:
                text = "connections %d\nrequests %d\n" % (COUNTERS.connections, COUNTERS.requests)
            self.reply(200, text)
        elif route == "/stats/reset":
            COUNTERS.reset()
            self.reply(200, "reset")
        elif route == "/log":
            with COUNTERS.lock:
                lines = "".join(line + "\n" for line in COUNTERS.log)
            self.reply(200, lines)
        elif route == "/echo":
            self.route_echo()
        elif route == "/form":
            self.route_form()
        elif route.startswith("/status/"):
            code = int(route[len("/status/"):] or 200)
            self.reply(code, "status %d" % code)
        elif route == "/respond":
            headers = [tuple(part.strip() for part in line.split(":", 1))
                       for line in self.query.get("header", []) if ":" in line]
            self.reply(self.number("status", 200), self.param("body", ""),
                       self.param("type", "text/plain"), headers)
        elif route == "/cookies/set":
            values = [expand_dates(v) for v in self.query.get("c", [])]
            headers = [("Set-Cookie", v) for v in values]
            if self.param("location"):
                headers.append(("Location", self.param("location")))
            self.reply(self.number("status", 200), "".join(v + "\n" for v in values), headers=headers)
        elif route == "/cookies/many":
            count = self.number("n", 10000)
            value = "v" * self.number("size", 10)
            prefix = self.param("prefix", "c")
            headers = [("Set-Cookie", "%s%d=%s" % (prefix, i, value)) for i in range(count)]
            if self.param("next"):
                self.reply(200, '<a href="%s">next</a>' % self.param("next"), "text/html", headers)
            else:
                self.reply(200, "%d\n" % count, headers=headers)
        elif route == "/cookies/show":
            self.reply(200, self.headers.get("Cookie", ""))
        elif route == "/auth/basic" or route.startswith("/auth/basic/"):
            self.route_auth(route[len("/auth/basic"):])
        elif route.startswith("/redirect/"):
            self.route_redirect(route[len("/redirect/"):])
        elif route == "/slow":
            time.sleep(self.number("delay", 5.0, float))
            self.reply(200, self.param("body", "slow"))
        elif route == "/trickle":
            self.route_trickle()
        elif route == "/drop":
            length = self.number("length", 1000)
            sent = min(self.number("sent", 100), length)
            self.close_connection = True
            self.send_head(200, length, "application/octet-stream")
            if self.command != "HEAD":
                left = sent
                while left > 0:
                    block = PATTERN_BLOCK if left >= len(PATTERN_BLOCK) else PATTERN_BLOCK[:left]
                    self.wfile.write(block)
                    left -= len(block)
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
        elif route == "/hang":
            self.route_hang()
        elif route == "/empty":
            self.reply(self.number("status", 200))
        elif route == "/big":
            self.route_big()
        elif route == "/gzip":
            self.route_gzip()
        elif route == "/close":
            self.close_connection = True
            self.reply(200, "closing")
        elif route == "/endless":
            self.route_endless()
        elif route == "/malformed":
            self.route_malformed()
        elif route.startswith("/clash/"):
            links = "".join('<a href="%s">%s</a>\n' % (link, link) for link in self.query.get("link", []))
            page = "<html><head><title>%s</title></head><body><p>%s</p>\n%s</body></html>" % (
                route, route, links)
            self.reply(200, page, "text/html")
        else:
            self.route_static()

    def route_echo(self):
        lines = [self.requestline] + ["%s: %s" % (k, v) for k, v in self.headers.items()]
        text = "".join(line + "\r\n" for line in lines) + "\r\n"
        self.reply(200, text.encode("latin-1") + self.request_body)

    def route_form(self):
        if self.command == "POST":
            self.reply(200, self.request_body,
                       headers=[("X-Request-Content-Type", self.headers.get("Content-Type", ""))])
        else:
            page = ('<html><head><title>Form</title></head><body>'
                    '<form action="/form" method="post">'
                    '<input type="text" name="name" value="">'
                    '<textarea name="comment"></textarea>'
                    '<input type="submit" value="Send">'
                    '</form></body></html>')
            self.reply(200, page, "text/html")

    def route_auth(self, rest):
        user = self.param("user", "user")
        password = self.param("password", "secret")
        realm = self.param("realm", "Quillfin Test")
        expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode("utf-8")).decode("ascii")
        if self.headers.get("Authorization", "") != expected:
            self.reply(401, "unauthorized", headers=[("WWW-Authenticate", 'Basic realm="%s"' % realm)])
        elif rest.strip("/"):
            self.route_static(rest)
        else:
            self.reply(200, "authorized: %s" % user)

    def route_redirect(self, rest):
        query = urllib.parse.urlsplit(self.path).query
        suffix = "?" + query if query else ""
        code = self.number("code", 302)
        if rest.startswith("chain/"):
            n = int(rest[len("chain/"):] or 0)
            if n > 0:
                target = "/redirect/chain/%d%s" % (n - 1, suffix)
            elif self.param("to"):
                target = self.param("to")
            else:
                self.reply(200, "end of chain")
                return
        elif rest in ("loop/a", "loop/b"):
            target = "/redirect/loop/%s%s" % ("b" if rest == "loop/a" else "a", suffix)
        else:
            code = int(rest or 302)
            target = self.param("to", "/")
        self.reply(code, "redirect to %s" % target, headers=[("Location", target)])

    def route_trickle(self):
        chunks = self.number("chunks", 10)
        size = self.number("size", 100)
        pause = self.number("pause", 0.2, float)
        chunked = self.param("chunked") == "1"
        length = self.number("length", chunks * size)
        if length != chunks * size:
            self.close_connection = True
        self.send_head(200, length, "application/octet-stream", chunked=chunked)
        if self.command == "HEAD":
            return
        for _ in range(chunks):
            time.sleep(pause)
            self.write_chunk(PATTERN_BLOCK[:size], chunked)
            self.wfile.flush()
        self.end_chunks(chunked)

    def route_endless(self):
        chunked = self.param("chunked") == "1"
        self.close_connection = True
        self.send_head(200, None, self.param("type", "application/octet-stream"), chunked=chunked)
        if self.command == "HEAD":
            return
        while True:
            self.write_chunk(PATTERN_BLOCK, chunked)

    def route_malformed(self):
        self.close_connection = True
        kind = self.param("kind", "status")
        if kind == "status":
            raw = b"HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok"
        elif kind == "header":
            raw = b"HTTP/1.1 200 OK\r\nX-Filler: " + b"x" * (200 * 1024) + b"\r\nContent-Length: 2\r\n\r\nok"
        else:
            raw = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
                   b"5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n")
        self.wfile.write(raw)
        self.wfile.flush()

    def route_hang(self):
        # Nothing is written: the connection ends when the client gives up.
        self.close_connection = True
        self.connection.settimeout(self.number("limit", 120.0, float))
        try:
            while self.connection.recv(4096):
                pass
        except OSError:
            pass

    def route_big(self):
        size = self.number("size", DEFAULT_BIG_SIZE)
        chunked = self.param("chunked") == "1"
        self.send_head(200, size, "application/octet-stream", chunked=chunked)
        if self.command == "HEAD":
            return
        stall_at = self.number("stall_at", -1)
        left = size
        while left > 0:
            if stall_at >= 0 and size - left >= stall_at:
                self.wfile.flush()
                time.sleep(self.number("stall", 60.0, float))
                stall_at = -1
            block = PATTERN_BLOCK if left >= len(PATTERN_BLOCK) else PATTERN_BLOCK[:left]
            self.write_chunk(block, chunked)
            left -= len(block)
        self.end_chunks(chunked)

    def route_gzip(self):
        size = self.number("size", -1)
        packer = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
        if size >= 0:
            zeros = bytes(1024 * 1024)
            parts = []
            while size > 0:
                parts.append(packer.compress(zeros[:min(size, len(zeros))]))
                size -= len(zeros)
            body = b"".join(parts) + packer.flush()
        else:
            body = packer.compress(self.param("body", "gzip").encode("utf-8")) + packer.flush()
        self.reply(200, body, self.param("type", "text/plain"), headers=[("Content-Encoding", "gzip")])

    def route_static(self, path=None):
        if self.command not in ("GET", "HEAD"):
            self.reply(405, "method not allowed", headers=[("Allow", "GET, HEAD")])
            return
        root = self.server.root
        if root is None:
            self.reply(404, "not found")
            return
        routed = path is not None  # a route's own sub-path, whose query is the route's
        path = urllib.parse.unquote(path if routed else self.route)
        # Normalised under "/", ".." stops at the top of the folder.
        relative = posixpath.normpath("/" + path).lstrip("/")
        if "\0" in relative:
            self.reply(403, "forbidden")
            return
        target = os.path.realpath(os.path.join(root, relative))
        if target != root and not target.startswith(root + os.sep):
            self.reply(403, "forbidden")
            return
        if os.path.isdir(target):
            if not path.endswith("/"):
                self.reply(301, "moved", headers=[("Location", self.route + "/")])
                return
            target = os.path.join(target, "index.html")
        # A dynamic page: a file named with the query ("list.php?page=2") answers
        # that query alone; without one the path's own file answers every query.
        query = urllib.parse.urlsplit(self.path).query
        type_source = target
        if query and not routed and "/" not in query:
            dynamic = target + "?" + query
            if os.path.isfile(dynamic) or os.path.isfile(dynamic + ".headers"):
                target = dynamic
        status, headers = 200, []
        sidecar = target + ".headers"
        if os.path.isfile(sidecar):
            with open(sidecar, encoding="utf-8") as lines:
                for line in lines:
                    name, colon, value = line.rstrip("\r\n").partition(":")
                    if not colon:
                        continue
                    if name.strip().lower() == "status":
                        status = int(value.strip())
                    else:
                        headers.append((name.strip(), value.strip()))
        if os.path.isfile(target):
            with open(target, "rb") as f:
                body = f.read()
        elif os.path.isfile(sidecar):
            body = b""
        else:
            self.reply(404, "not found")
            return
        content_type = None
        if not any(name.lower() == "content-type" for name, _ in headers):
            content_type = mimetypes.guess_type(type_source)[0] or "application/octet-stream"
        self.reply(status, body, content_type, headers)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        # Clients that give up mid-transfer (size caps, time-outs, cancels) are
        # what the tests do on purpose; anything else is worth a trace.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError, socket.timeout)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Quillfin's HTTP test server")
    parser.add_argument("--root", help="fixture folder served for paths that are not routes")
    parser.add_argument("--exit-on-stdin-eof", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.root = os.path.realpath(args.root) if args.root else None
    server.verbose = args.verbose
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    if args.exit_on_stdin_eof:
        def watch_stdin():
            while os.read(0, 4096):
                pass
            os._exit(0)
        threading.Thread(target=watch_stdin, daemon=True).start()

    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
