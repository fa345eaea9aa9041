"""The sandbox itself: what every application test relies on, checked with
tools of the machine and WebKitGTK's MiniBrowser (the same engine as zelto)."""

import socket
import ssl
import subprocess
import urllib.request

import gi
import pytest

gi.require_version("Soup", "3.0")
from gi.repository import Gio, GLib, Soup  # noqa: E402

from zelto_e2e import gdbus  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser"


def all_hosts(standin):
    return [standin.host, *standin.foreign_hosts]


def test_network_has_loopback_only():
    links = subprocess.run(["ip", "-o", "link", "show"], check=True, capture_output=True, text=True).stdout
    names = [line.split(":")[1].strip() for line in links.splitlines()]
    assert names == ["lo"]
    routes = subprocess.run(["ip", "route", "show"], check=True, capture_output=True, text=True).stdout
    assert routes.split()[:3] == ["default", "dev", "lo"]


def test_every_host_resolves_to_loopback(standin):
    for host in all_hosts(standin):
        addresses = {info[4][0] for info in socket.getaddrinfo(host, 443, type=socket.SOCK_STREAM)}
        assert addresses == {"127.0.0.1"}, host


def test_openssl_trusts_the_standin_through_the_system_bundle(standin):
    context = ssl.create_default_context()  # the system's trust, nothing added
    for host in all_hosts(standin):
        with urllib.request.urlopen("https://%s/echo" % host, context=context, timeout=10) as response:
            assert response.status == 200, host


@pytest.mark.parametrize("port", [443, 8443])
def test_gnutls_trusts_the_standin_through_the_system_trust(standin, port):
    # libsoup and glib-networking (GnuTLS), as in WebKit's network process.
    session = Soup.Session()
    for host in all_hosts(standin):
        message = Soup.Message.new("GET", "https://%s:%d/echo" % (host, port))
        body = session.send_and_read(message, None)
        assert message.get_status() == Soup.Status.OK, host
        assert message.get_tls_peer_certificate_errors() == 0, host
        assert b'"target": "/echo"' in body.get_data(), host


def test_standin_records_the_raw_request_target(standin):
    mark = standin.requests.mark()
    # http.server would turn "//x" into "/x"; the log keeps what was sent.
    context = ssl.create_default_context()
    with socket.create_connection(("127.0.0.1", 443), timeout=10) as raw:
        with context.wrap_socket(raw, server_hostname=standin.host) as tls:
            request = "GET //double/%7Eslash?q=%41 HTTP/1.1\r\nHost: " + standin.host + "\r\nConnection: close\r\n\r\n"
            tls.sendall(request.encode())
            while tls.recv(4096):
                pass
    record = standin.requests.wait(lambda r: r["path"].endswith("slash"), since=mark)
    assert record["target"] == "//double/%7Eslash?q=%41"
    assert record["host"] == standin.host


@pytest.mark.parametrize("url", [
    "https://other.example/x",
    "http://www.example.org/a?b=c#d",
    "tel:+15550100",
    "ftp://files.example/pub/",
    "mailto:someone@example.org?subject=Hi",
])
def test_gio_default_handler_is_the_recorder(opened, url):
    # g_app_info_launch_default_for_uri is what the application's opener uses.
    mark = opened.mark()
    subprocess.run(["gio", "open", url], check=True, timeout=30)
    assert opened.wait(lambda line: line == url, since=mark) == url
    assert opened.since(mark) == [url]


def test_filemanager1_records_show_items(revealed):
    mark = revealed.mark()
    uris = ["file:///tmp/one.txt", "file:///tmp/two%20words.txt"]
    gdbus.bus().call_sync(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", GLib.Variant("(ass)", (uris, "startup-1")), None, Gio.DBusCallFlags.NONE, 10_000, None,
    )
    record = revealed.wait(since=mark)
    assert (record["method"], record["uris"], record["startup_id"]) == ("ShowItems", uris, "startup-1")


def test_webkit_shows_the_service_and_runs_page_scripts(zelto, standin):
    browser = zelto.start(standin.address, binary=MINIBROWSER)
    page = browser.wait_page()
    assert page.href == standin.address
    assert page.load["onLine"] is True
    first = browser.requests()[0]
    assert (first["method"], first["host"], first["target"]) == ("GET", standin.host, "/")
    assert page.run("return 6 * 7") == 42


@pytest.mark.parametrize("origin", ["https://other.example", "https://{service}:8443"])
def test_frames_of_other_origins_report_and_take_scripts(zelto, standin, origin):
    origin = origin.format(service=standin.host)
    browser = zelto.start(standin.address, binary=MINIBROWSER)
    page = browser.wait_page()
    mark = standin.reports.mark()
    page.run("const f = document.createElement('iframe'); f.src = %r; document.body.append(f);" % (origin + "/frame.html"))
    frame = standin.wait_page(since=mark, top=False, href=origin + "/frame.html")
    assert frame.run("return location.origin") == origin
