#!/usr/bin/python3
"""Stand-in for the mail service, run inside the end-to-end sandbox.

Serves HTTPS on 127.0.0.1 (ports 443 and 8443) for the service host and the
foreign hosts, chosen by the Host header:

  * files from site/service/ for the service host and from site/foreign/ for
    every other host, then from site/common/ for both;
  * the dynamic routes of routes.py (downloads, cookies, redirects ...);
  * /__report (POST, CORS open): what the pages report, one JSON line each;
  * /__command?page=ID: long poll through which a page receives scripts
    queued by the tests;
  * /__env.js: the host names of this run, for the pages.

Every request is recorded (raw request-target, host, headers) as one JSON line,
and so is every TLS handshake, with the host name it asked for (SNI).
A plain-HTTP control listener (127.0.0.1:8080 by default) takes the tests'
commands for the pages: POST /command {"page": ID, "script": JS} -> {"id": N},
and the faults the service shows: POST /service {"fault": null | "down" |
"expired" | "wrong-host" | "untrusted"} (faults.py). It is not part of the
service and is not recorded.
"""

import argparse
import http.server
import json
import mimetypes
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults  # noqa: E402  (next to this file)
import routes  # noqa: E402

COMMAND_POLL_SECONDS = 10


class JsonLines:
    """Append-only JSON-lines file shared by the handler threads."""

    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        self._seq = 0
        open(path, "a").close()

    def append(self, record):
        with self._lock:
            self._seq += 1
            line = json.dumps({"seq": self._seq, "time": time.time(), **record}, ensure_ascii=False)
            with open(self._path, "a", encoding="utf-8") as f:
                f.write(line + "\n")


class CommandQueue:
    """Scripts queued by the tests, each for one page instance."""

    def __init__(self):
        self._cond = threading.Condition()
        self._pending = {}  # page id -> list of commands
        self._next_id = 0

    def put(self, page, script):
        with self._cond:
            self._next_id += 1
            command = {"id": self._next_id, "script": script}
            self._pending.setdefault(page, []).append(command)
            self._cond.notify_all()
            return command["id"]

    def take(self, page, timeout):
        deadline = time.monotonic() + timeout
        with self._cond:
            while not self._pending.get(page):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)
            return self._pending[page].pop(0)


class Context:
    def __init__(self, args):
        self.site = os.path.abspath(args.site)
        self.service_host = args.service_host
        self.foreign_hosts = args.foreign_host
        self.requests = JsonLines(args.requests)
        self.reports = JsonLines(args.reports)
        self.connections = JsonLines(args.connections)
        self.commands = CommandQueue()


def host_without_port(host_header):
    host = (host_header or "").strip().lower()
    if host.startswith("["):
        return host[: host.find("]") + 1]
    return host.rsplit(":", 1)[0] if ":" in host else host


class ServiceHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZeltoStandIn/1"
    ctx: Context = None  # set on the subclass made per server

    # -- plumbing -------------------------------------------------------

    def setup(self):
        super().setup()
        try:
            self.connection.do_handshake()
        except (ssl.SSLError, OSError) as e:
            self.log_message("TLS handshake failed: %s", e)
            self.close_connection = True
            raise

    def log_message(self, fmt, *args):
        sys.stderr.write("%s [%s] %s\n" % (time.strftime("%H:%M:%S"), self.server.server_port, fmt % args))

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (ConnectionError, ssl.SSLError, TimeoutError) as e:
            self.log_message("connection ended: %s", e)
            self.close_connection = True

    def raw_target(self):
        # BaseHTTPRequestHandler rewrites a leading "//" in self.path; the
        # request line keeps the bytes the client sent.
        parts = self.requestline.split(" ")
        return parts[1] if len(parts) >= 2 else self.path

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def make_request(self):
        target = self.raw_target()
        split = urllib.parse.urlsplit(target)
        headers = {}
        for key, value in self.headers.items():
            key = key.lower()
            headers[key] = headers[key] + ", " + value if key in headers else value
        host = host_without_port(self.headers.get("Host"))
        return routes.Request(
            method=self.command,
            target=target,
            path=split.path,
            query=urllib.parse.parse_qs(split.query, keep_blank_values=True),
            host=host,
            port=self.server.server_port,
            headers=headers,
            body=self.read_body(),
            is_service=host == self.ctx.service_host,
            service_host=self.ctx.service_host,
        )

    def record(self, req):
        self.ctx.requests.append(
            {
                "host": req.host,
                "port": req.port,
                "method": req.method,
                "target": req.target,
                "path": req.path,
                "headers": req.headers,
                "cookie": req.headers.get("cookie"),
            }
        )

    # -- dispatch -------------------------------------------------------

    def do_any(self):
        req = self.make_request()
        self.record(req)
        response = self.dispatch(req)
        self.send(response, head_only=req.method == "HEAD")

    do_GET = do_POST = do_PUT = do_DELETE = do_OPTIONS = do_HEAD = do_PATCH = do_any

    def dispatch(self, req):
        if req.path == "/__report":
            return self.report(req)
        if req.path == "/__command":
            return self.next_command(req)
        if req.path == "/__env.js":
            return self.env_script()
        handler = routes.find(req.path)
        if handler is not None:
            return handler(req)
        return self.static_file(req)

    def report(self, req):
        if req.method == "OPTIONS":
            return routes.Response(204, headers=routes.cors_headers())
        if req.method != "POST":
            return routes.Response(405, b"POST only\n")
        text = req.body.decode("utf-8", "replace")
        try:
            body = json.loads(text)
        except ValueError:
            body = {"type": "unparsed", "text": text}
        self.ctx.reports.append(
            {"host": req.host, "port": req.port, "origin": req.headers.get("origin"), "report": body}
        )
        return routes.Response(204, headers=routes.cors_headers())

    def next_command(self, req):
        page = (req.query.get("page") or [""])[0]
        command = self.ctx.commands.take(page, COMMAND_POLL_SECONDS)
        if command is None:
            return routes.Response(204)
        return routes.json_response(command)

    def env_script(self):
        env = {"serviceHost": self.ctx.service_host, "foreignHosts": self.ctx.foreign_hosts}
        body = "window.zeltoEnv = Object.freeze(%s);\n" % json.dumps(env)
        return routes.Response(200, body.encode(), content_type="text/javascript")

    def static_file(self, req):
        if req.method not in ("GET", "HEAD"):
            return routes.Response(405, b"method not allowed\n")
        relative = urllib.parse.unquote(req.path).lstrip("/")
        if relative == "" or relative.endswith("/"):
            relative += "index.html"
        role = "service" if req.is_service else "foreign"
        for folder in (role, "common"):
            root = os.path.join(self.ctx.site, folder)
            path = os.path.realpath(os.path.join(root, relative))
            if path.startswith(root + os.sep) and os.path.isfile(path):
                with open(path, "rb") as f:
                    body = f.read()
                kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
                if kind.startswith("text/") or kind in ("application/javascript",):
                    kind += "; charset=utf-8"
                return routes.Response(200, body, content_type=kind)
        return routes.Response(404, b"not found\n")

    def send(self, response, head_only=False):
        body = response.body
        self.send_response(response.status)
        names = {name.lower() for name, _ in response.headers}
        if response.content_type and "content-type" not in names:
            self.send_header("Content-Type", response.content_type)
        if "cache-control" not in names:
            self.send_header("Cache-Control", "no-store")
        for name, value in response.headers:
            self.send_header(name, value)
        announced = response.announced_length if response.announced_length is not None else len(body)
        self.send_header("Content-Length", str(announced))
        if response.close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if not head_only and body:
            self.wfile.write(body)
        self.wfile.flush()
        sent = len(body)
        for chunk in (response.more or ()) if not head_only else ():
            self.wfile.write(chunk)
            self.wfile.flush()
            sent += len(chunk)
        if announced != sent:
            # A body cut short: end the connection before the announced length.
            self.close_connection = True


class ControlHandler(http.server.BaseHTTPRequestHandler):
    """Plain HTTP on loopback for the tests; never seen by the pages."""

    protocol_version = "HTTP/1.1"
    ctx: Context = None

    def log_message(self, fmt, *args):
        sys.stderr.write("%s [control] %s\n" % (time.strftime("%H:%M:%S"), fmt % args))

    def reply(self, status, payload):
        body = json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/ping":
            return self.reply(200, {"ok": True})
        self.reply(404, {"error": "unknown"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        try:
            payload = json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            return self.reply(400, {"error": "body is not JSON"})
        if self.path == "/command":
            if not isinstance(payload.get("page"), str) or not isinstance(payload.get("script"), str):
                return self.reply(400, {"error": "need page and script"})
            return self.reply(200, {"id": self.ctx.commands.put(payload["page"], payload["script"])})
        if self.path == "/service":
            try:
                self.ctx.faults.set(payload.get("fault"))
            except ValueError as e:
                return self.reply(400, {"error": str(e)})
            return self.reply(200, {"fault": payload.get("fault")})
        self.reply(404, {"error": "unknown"})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, tls=None):
        super().__init__(address, handler)
        self.tls = tls

    def get_request(self):
        sock, addr = super().get_request()
        if self.tls is None:
            return sock, addr
        # The handshake happens in the handler's thread, so a slow client
        # never holds up accepting the next connection.
        return self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if isinstance(exc, (ConnectionError, ssl.SSLError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def tls_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    ctx.set_alpn_protocols(["http/1.1"])
    return ctx


def handler_class(base, ctx):
    return type(base.__name__, (base,), {"ctx": ctx})


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--site", required=True, help="folder with service/, foreign/ and common/")
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--ca-cert", required=True, help="the test CA, which signs the faulty certificates")
    p.add_argument("--ca-key", required=True)
    p.add_argument("--service-host", required=True)
    p.add_argument("--foreign-host", action="append", default=[])
    p.add_argument("--requests", required=True, help="JSON-lines file of every request")
    p.add_argument("--reports", required=True, help="JSON-lines file of the pages' reports")
    p.add_argument("--connections", required=True,
                   help="JSON-lines file of every TLS handshake, with the host name it asked for")
    p.add_argument("--address", default="127.0.0.1")
    p.add_argument("--port", type=int, action="append", help="HTTPS ports (default 443 and 8443)")
    p.add_argument("--control-port", type=int, default=8080)
    p.add_argument("--ready", help="file written once every listener is bound")
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    ctx = Context(args)
    tls = tls_context(args.cert, args.key)
    service = handler_class(ServiceHandler, ctx)

    def start_service_listeners():
        listeners = [Server((args.address, port), service, tls) for port in args.port or [443, 8443]]
        for server in listeners:
            threading.Thread(target=server.serve_forever, daemon=True).start()
        return listeners

    bad = faults.bad_tls_contexts(os.path.dirname(os.path.abspath(args.cert)), args.service_host,
                                  args.ca_cert, args.ca_key, tls_context)
    ctx.faults = faults.ServiceFaults(tls, bad, start_service_listeners)

    def on_handshake(ssl_socket, server_name, _context):
        # Recorded before any request: a connection that carries none is seen too.
        ctx.connections.append({"sni": server_name, "port": ssl_socket.getsockname()[1]})
        ctx.faults.choose_certificate(ssl_socket)

    tls.sni_callback = on_handshake
    control = Server((args.address, args.control_port), handler_class(ControlHandler, ctx))
    threading.Thread(target=control.serve_forever, daemon=True).start()
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("%d\n" % os.getpid())
    threading.Event().wait()


if __name__ == "__main__":
    socket.setdefaulttimeout(60)
    main(sys.argv[1:])
