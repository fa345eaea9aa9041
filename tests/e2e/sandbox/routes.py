"""Dynamic routes of the stand-in service.

To add one, write a function taking a Request and returning a Response and
register it with @route("/path"). Routes answer on every host; a handler that
cares looks at req.host or req.is_service. Query values are lists
(urllib.parse.parse_qs); arg(req, name, default) takes the first one.

Responses carry "Cache-Control: no-store" unless they set their own.
"""

import dataclasses
import json
import random
import threading
import urllib.parse
import zlib

_ROUTES = {}


@dataclasses.dataclass
class Request:
    method: str
    target: str  # the raw request-target, as sent
    path: str
    query: dict
    host: str  # from the Host header, lower case, without port
    port: int  # the port the request came in on
    headers: dict  # lower-case names
    body: bytes
    is_service: bool
    service_host: str


@dataclasses.dataclass
class Response:
    status: int = 200
    body: bytes = b""
    content_type: str = "text/plain; charset=utf-8"
    headers: list = dataclasses.field(default_factory=list)  # [(name, value)]
    # Content-Length to announce when it differs from len(body): the
    # connection is closed after the body, so the client gets less.
    announced_length: int = None
    close: bool = False
    # Further body chunks, sent one by one after `body` (a generator may wait between them);
    # give announced_length with it.
    more: object = None


def route(path):
    def register(handler):
        if path in _ROUTES:
            raise ValueError("route registered twice: " + path)
        _ROUTES[path] = handler
        return handler

    return register


def find(path):
    return _ROUTES.get(path)


def arg(req, name, default=None):
    values = req.query.get(name)
    return values[0] if values else default


def cors_headers():
    return [
        ("Access-Control-Allow-Origin", "*"),
        ("Access-Control-Allow-Methods", "GET, POST, OPTIONS"),
        ("Access-Control-Allow-Headers", "Content-Type"),
        ("Access-Control-Max-Age", "600"),
    ]


def json_response(payload, status=200, headers=()):
    body = json.dumps(payload).encode()
    return Response(status, body, content_type="application/json", headers=list(headers))


def content_disposition(disposition, filename):
    quoted = filename.replace("\\", "\\\\").replace('"', '\\"')
    encoded = urllib.parse.quote(filename, safe="")
    return "%s; filename=\"%s\"; filename*=UTF-8''%s" % (disposition, quoted, encoded)


# -- generic --------------------------------------------------------------


@route("/echo")
def echo(req):
    """The request as the stand-in saw it, as JSON (CORS open)."""
    return json_response(
        {
            "method": req.method,
            "host": req.host,
            "target": req.target,
            "headers": req.headers,
            "body": req.body.decode("utf-8", "replace"),
        },
        headers=cors_headers(),
    )


@route("/redirect")
def redirect(req):
    """?to=URL[&status=302]"""
    to = arg(req, "to")
    if not to:
        return Response(400, b"need ?to=\n")
    return Response(int(arg(req, "status", "302")), b"", headers=[("Location", to)])


@route("/status")
def status(req):
    """?code=N: an empty answer with that status."""
    return Response(int(arg(req, "code", "200")), b"")


# -- cookies --------------------------------------------------------------


@route("/cookie/set")
def cookie_set(req):
    """?name=&value=[&max_age=SECONDS]: Secure, Path=/, SameSite=Lax; no max_age: a session cookie."""
    name, value = arg(req, "name", "zelto_session"), arg(req, "value", "1")
    cookie = "%s=%s; Path=/; Secure; SameSite=Lax" % (name, value)
    max_age = arg(req, "max_age")
    if max_age is not None:
        cookie += "; Max-Age=%d" % int(max_age)
    return json_response({"set": cookie}, headers=[("Set-Cookie", cookie)])


@route("/cookie/echo")
def cookie_echo(req):
    """The Cookie header of this request."""
    return json_response({"cookie": req.headers.get("cookie")})


# -- downloads ------------------------------------------------------------


def sample_body(req, default_size=64):
    size = int(arg(req, "size", str(default_size)))
    line = ("%s %s\n" % (req.host, req.path)).encode()
    return (line * (size // len(line) + 1))[:size]


@route("/download/attachment")
def download_attachment(req):
    """?name=FILE[&type=MIME][&size=N]: Content-Disposition: attachment."""
    name = arg(req, "name", "attachment.txt")
    return Response(
        200,
        sample_body(req),
        content_type=arg(req, "type", "text/plain; charset=utf-8"),
        headers=[("Content-Disposition", content_disposition("attachment", name))],
    )


@route("/download/unknown")
def download_unknown(req):
    """A type no web view shows, without Content-Disposition."""
    return Response(200, sample_body(req), content_type=arg(req, "type", "application/x-zelto-unknown"))


@route("/download/short")
def download_short(req):
    """?announce=N&send=M[&name=FILE]: announces N bytes, sends M < N, then closes."""
    announce, send = int(arg(req, "announce", "4096")), int(arg(req, "send", "1024"))
    if send >= announce:
        return Response(400, b"send must be less than announce\n")
    headers = []
    if arg(req, "name"):
        headers.append(("Content-Disposition", content_disposition("attachment", arg(req, "name"))))
    body = b"x" * send
    return Response(200, body, content_type="application/octet-stream", headers=headers, announced_length=announce, close=True)


@route("/download/redirect")
def download_redirect(req):
    """?to=URL: 302 to another address (another host, typically)."""
    to = arg(req, "to") or "https://files.example/download/attachment?name=redirected.txt"
    return Response(302, b"", headers=[("Location", to)])


def minimal_pdf(text):
    """A one-page PDF with correct cross-reference offsets."""
    stream = b"BT /F1 24 Tf 72 720 Td (" + text.encode("latin-1", "replace") + b") Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


@route("/download/sample.pdf")
def download_pdf(req):
    """application/pdf, inline unless ?disposition=attachment[&name=FILE]."""
    headers = []
    if arg(req, "disposition"):
        headers.append(("Content-Disposition", content_disposition(arg(req, "disposition"), arg(req, "name", "sample.pdf"))))
    return Response(200, minimal_pdf("Zelto test document"), content_type="application/pdf", headers=headers)



# -- held downloads -------------------------------------------------------
#
# A download that stops halfway until the test opens its gate, so that the
# test can look at it while it is under way: its file exists, partly
# written. Then it completes, is cut short, or turns into undecodable data.

GATE_TIMEOUT_SECONDS = 60
_gates = {}
_gates_lock = threading.Lock()


def _gate(name):
    with _gates_lock:
        return _gates.setdefault(name, threading.Event())


@route("/gate/open")
def gate_open(req):
    """?name=G: lets every download held at gate G go on (now or when it gets there)."""
    _gate(arg(req, "name", "")).set()
    return json_response({"opened": arg(req, "name", "")})


def held_body(name, size):
    """The bytes of /download/held?name=NAME&size=SIZE (as sent, before any encoding)."""
    seed = sum(name.encode()) * 7919 + size
    return random.Random(seed).randbytes(size)


def gzip_stream(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    return compressor.compress(data) + compressor.flush()


@route("/download/held")
def download_held(req):
    """?name=FILE&size=N[&gate=G][&end=complete|short|corrupt][&encoding=gzip]

    An attachment of held_body(FILE, N). The first half goes at once; the
    rest waits for gate G (when given), then:
      complete  the rest follows;
      short     nothing more: the connection closes before Content-Length;
      corrupt   the rest of the gzip stream is garbage (implies encoding=gzip),
                so decoding fails midway.
    With encoding=gzip the body is sent gzip-encoded: the random data grows,
    so Content-Length (encoded) is more than what the client decodes.
    """
    name = arg(req, "name", "held.bin")
    data = held_body(name, int(arg(req, "size", "262144")))
    end = arg(req, "end", "complete")
    gzip = end == "corrupt" or arg(req, "encoding") == "gzip"
    wire = gzip_stream(data) if gzip else data
    half = len(wire) // 2
    gate = arg(req, "gate")

    def rest():
        if gate:
            _gate(gate).wait(GATE_TIMEOUT_SECONDS)
        if end == "complete":
            yield wire[half:]
        elif end == "corrupt":
            yield bytes(b ^ 0x5A for b in wire[half:])

    headers = [("Content-Disposition", content_disposition("attachment", name))]
    if gzip:
        headers.append(("Content-Encoding", "gzip"))
    return Response(200, wire[:half], content_type="application/octet-stream", headers=headers,
                    announced_length=len(wire), close=end == "short", more=rest())


# -- navigation -----------------------------------------------------------


@route("/nav/landing")
def nav_landing(req):
    """A harness page, any method, whose title is the method and the form
    data that came with the request (query for GET, body for POST)."""
    data = req.body.decode("utf-8", "replace") if req.method == "POST" else urllib.parse.urlsplit(req.target).query
    title = ("%s %s" % (req.method, data)).replace("&", "&amp;").replace("<", "&lt;")
    page = (
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>%s</title>"
        "<script src=\"/first.js\"></script><script src=\"/__env.js\"></script>"
        "<script src=\"/harness.js\"></script></head><body><p>Landing page</p></body></html>" % title
    )
    return Response(200, page.encode(), content_type="text/html; charset=utf-8")
