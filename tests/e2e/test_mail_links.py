"""Mail links end to end: zelto as the system's mailto handler. A link that
launches it opens the window on the service address carrying the link; a link
given to a second process is handed over the session bus to the running one,
which passes it to the page (window.zeltoMailto, or the address with the link).
Runs the real binary against the sandbox's stand-in service; the page used is
site/service/mail/index.html (?zeltoMailto=report gives it the function)."""

import contextlib
import json
import os
import re
import signal
import subprocess
import urllib.parse

import pytest
from Xlib import X

from zelto_e2e import gdbus
from zelto_e2e.app import APP_ID, App, Profile, binary_path, desktop_entry_path
from zelto_e2e.mail import HandOver, address_with, go_to, mail_page_path, wait_mail_calls
from zelto_e2e.waiting import scaled, wait_for

LAUNCH_LINK = "mailto:ann@example.com?subject=Hello%20from%20the%20launcher&body=a+b%3Dc~%7E"
# Arrives in the same launch before LAUNCH_LINK: the slot keeps only the last.
EARLIER_LAUNCH_LINK = "mailto:replaced@example.com?subject=never%20delivered"
LAUNCH_WEB_URL = "https://other.example/from-the-launch?mailto=web"


def query_pairs(request):
    """The request's query as the stand-in decodes it."""
    return urllib.parse.parse_qsl(urllib.parse.urlsplit(request["target"]).query, keep_blank_values=True)


def service_page_requests(app, standin):
    """Requests of this run for the service's start page (any query)."""
    return [r for r in app.requests() if r["host"] == standin.host and r["path"] == "/"]


def session_bus_socket():
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    found = re.search(r"(?:^|[;,:])path=([^,;]+)", address)
    assert found, "the sandbox's bus address names no socket path: %s" % address
    return found.group(1)


# -- one run: launched with a link, then links handed over while it runs --------
#
@contextlib.contextmanager
def decoy_window(screen):
    """A window of another client, mapped over the whole screen and given the input focus."""
    width, height = screen.size()
    decoy = screen.root.create_window(0, 0, width, height, 0, screen.display.screen().root_depth)
    decoy.map()
    screen.display.sync()
    wait_for(lambda: decoy.get_attributes().map_state == X.IsViewable, 10, what="the decoy window mapped")
    decoy.set_input_focus(X.RevertToParent, X.CurrentTime)
    screen.display.sync()
    try:
        yield decoy
    finally:
        decoy.destroy()
        screen.display.sync()


def input_focus(screen):
    focus = screen.display.get_input_focus().focus
    return focus if isinstance(focus, int) else focus.id


def top_of_stack(screen, ids):
    """Of the windows `ids`, the one highest in the root window's stacking order."""
    stacked = [w.id for w in screen.root.query_tree().children]  # bottom to top
    return max(ids, key=stacked.index)


# -- one run: launched with links, then given links by second processes -------
#
# The run has its own profile, in which zelto's desktop entry (Exec: the binary
# under test) is the default handler of mailto links, as installing the
# package and choosing it as the mail application makes it. The other
# defaults (web, tel, ftp) stay with the recorder.


class MailRun:
    """The shared run; `page` is the page the window shows now."""

    def __init__(self, app, page, window, opened_mark):
        self.app, self.page, self.window, self.opened_mark = app, page, window, opened_mark
        self.first_page = page

    def go_to(self, standin, path):
        self.page = go_to(standin, self.page, path)
        return self.page


@pytest.fixture(scope="class")
def run(zelto_for_module, screen, opened):
    profile = Profile.fresh("mail-links")
    desktop_id = profile.install_zelto_desktop_entry(os.path.abspath(binary_path()), desktop_entry_path())
    profile.set_default_handler("x-scheme-handler/mailto", desktop_id)
    opened_mark = opened.mark()
    app = zelto_for_module.start(LAUNCH_WEB_URL, EARLIER_LAUNCH_LINK, LAUNCH_LINK, profile=profile)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    yield MailRun(app, page, window, opened_mark)
    app.stop()


# Links given to a second process while the page defines window.zeltoMailto:
# as given, and as the page receives it (the parsed link's text).
RUNNING_LINKS = [
    pytest.param("mailto:bob@example.org", "mailto:bob@example.org", id="plain"),
    pytest.param(
        "mailto:bob@example.org,carol@example.net?cc=dan%40example.com&subject=Q3%20plan%7E&body=line%0D%0Aline~",
        "mailto:bob@example.org,carol@example.net?cc=dan%40example.com&subject=Q3%20plan%7E&body=line%0D%0Aline~",
        id="recipients-and-query"),
    # A double quote and a backslash stay unencoded in a mail link's address
    # part (not in its query): the delivery script must escape both.
    pytest.param('mailto:"odd\\name"@example.com?subject=say%20"hi"',
                 'mailto:"odd\\name"@example.com?subject=say%20%22hi%22', id="quote-and-backslash"),
    pytest.param("MAILTO:Upper@Example.COM?Subject=Caps", "mailto:Upper@Example.COM?Subject=Caps",
                 id="upper-case-scheme"),
    pytest.param("mailto:émilie@exemple.fr?subject=café", "mailto:%C3%A9milie@exemple.fr?subject=caf%C3%A9",
                 id="non-ascii"),
]


class TestRunningZelto:
    def test_launch_link_opens_the_window_on_the_address_with_it(self, run, standin, opened):
        app, page, opened_mark = run.app, run.first_page, run.opened_mark
        assert page.href == address_with(standin, LAUNCH_LINK)
        first = app.requests()[0]
        assert (first["method"], first["host"], first["path"]) == ("GET", standin.host, "/")
        assert query_pairs(first) == [("mailto", LAUNCH_LINK)]
        # A round trip through the page: a delivery script evaluated for the
        # launch link as well would have navigated again by now.
        assert page.run("return location.href") == page.href
        assert [r["target"] for r in service_page_requests(app, standin)] == [first["target"]]
        assert len(standin.reports.reports(app.reports_mark, type="load", href=page.href)) == 1
        # The web address and the earlier link of the same launch reach nothing.
        assert opened.since(opened_mark) == []
        assert [r for r in app.requests() if "from-the-launch" in r["target"]] == []
        assert [r for r in app.requests() if "replaced%40example.com" in r["target"]] == []

    @pytest.mark.parametrize("given, delivered", RUNNING_LINKS)
    def test_link_while_running_is_passed_to_zeltoMailto_once(self, run, standin, given, delivered):
        app = run.app
        page = run.go_to(standin, mail_page_path(handler=True))
        requests_mark = standin.requests.mark()
        mark = standin.reports.mark()
        HandOver(app, [given]).check_ended_quickly()
        call = wait_mail_calls(standin, page, 1, mark)[0]
        assert (call["link"], call["call"], call["argumentCount"], call["thisIsWindow"]) == (delivered, 1, 1, True)
        # Later than the call: the page is still the same document, at the same address.
        state = page.run("return {calls: mailCalls, href: location.href}")
        assert state == {"calls": [delivered], "href": page.href}
        assert [r["target"] for r in standin.requests.since(requests_mark) if r["host"] == standin.host] == []

    def test_second_process_hands_over_and_ends_without_window_or_web_engine(self, run, standin, screen):
        app = run.app
        page = run.go_to(standin, mail_page_path(handler=True))
        mark = standin.reports.mark()
        link = "mailto:traced@example.com?subject=strace"
        trace = os.path.join(os.environ["ZELTO_E2E_RUN"], "logs", "hand-over.strace")
        hand_over = HandOver(app, [link], trace=trace)
        hand_over.check_ended_quickly()
        assert [c["link"] for c in wait_mail_calls(standin, page, 1, mark)] == [link]

        calls = hand_over.traced_calls()
        programs = [line for line in calls if re.match(r"^\d+ +execve\(", line)]
        assert len(programs) == 1 and app.binary in programs[0], "\n".join(programs)
        connects = [line for line in calls if re.match(r"^\d+ +connect\(", line)]
        assert [c for c in connects if ".X11-unix" in c] == [], "\n".join(connects)
        assert [c for c in connects if "AF_INET" in c] == [], "\n".join(connects)
        assert any(session_bus_socket() in c for c in connects), "\n".join(connects)
        # Still exactly the one window of the running process.
        assert [w.pid() for w in screen.toplevels() if w.is_viewable() and w.pid() is not None] == [app.pid]

    def test_a_handed_over_link_brings_the_window_forward(self, run, standin, screen):
        page = run.go_to(standin, mail_page_path(handler=True))
        with decoy_window(screen) as decoy:
            # Another window has the keyboard and covers zelto's.
            wait_for(lambda: input_focus(screen) == decoy.id, 10, what="the decoy window focused")
            mark = standin.reports.mark()
            HandOver(run.app, ["mailto:forward@example.com"]).check_ended_quickly()
            wait_mail_calls(standin, page, 1, mark)
            wait_for(lambda: input_focus(screen) == run.window.id, 10, what="zelto's window focused",
                     describe=lambda: "focus on 0x%x; zelto 0x%x, decoy 0x%x" % (
                         input_focus(screen), run.window.id, decoy.id))
            assert top_of_stack(screen, [run.window.id, decoy.id]) == run.window.id

    def test_a_launch_without_a_link_while_running_brings_the_window_forward(self, run, standin, screen):
        # Launching again with nothing to open is a reopen: the visible window comes forward.
        page = run.go_to(standin, mail_page_path(handler=True))
        with decoy_window(screen) as decoy:
            wait_for(lambda: input_focus(screen) == decoy.id, 10, what="the decoy window focused")
            mark = standin.reports.mark()
            HandOver(run.app, []).check_ended_quickly()
            wait_for(lambda: input_focus(screen) == run.window.id, 10, what="zelto's window focused",
                     describe=lambda: "focus on 0x%x; zelto 0x%x, decoy 0x%x" % (
                         input_focus(screen), run.window.id, decoy.id))
            assert top_of_stack(screen, [run.window.id, decoy.id]) == run.window.id
            assert page.reports(mark, type="mailto") == [], "a reopen delivers nothing to the page"

    def test_several_links_of_one_launch_arrive_in_order_and_other_urls_are_ignored(self, run, standin, opened):
        app = run.app
        page = run.go_to(standin, mail_page_path(handler=True))
        opened_mark = opened.mark()
        requests_mark = standin.requests.mark()
        mark = standin.reports.mark()
        links = ["mailto:first@example.com?subject=1", "mailto:second@example.com?subject=2"]
        others = ["https://other.example/in-the-same-launch", "mailtox:third@example.com", "tel:+15550100"]
        HandOver(app, [others[0], links[0], others[1], links[1], others[2]]).check_ended_quickly()
        # Each report travels on a connection of its own, so the stand-in may get the second first:
        # the page numbers its calls.
        calls = sorted(wait_mail_calls(standin, page, 2, mark), key=lambda c: c["call"])
        assert [(c["call"], c["link"]) for c in calls] == [(1, links[0]), (2, links[1])]
        assert page.run("return mailCalls") == links
        assert opened.since(opened_mark) == []
        assert standin.requests.since(requests_mark) == []

    def test_without_zeltoMailto_the_page_navigates_to_the_address_with_the_link(self, run, standin):
        app = run.app
        page = run.go_to(standin, mail_page_path(handler=False))
        assert page.run("return typeof window.zeltoMailto") == "undefined"
        requests_mark = standin.requests.mark()
        mark = standin.reports.mark()
        # "~" and "%7E" differ in the address; libsoup writes both as "~" in
        # the request line, so the exact address is read from the page.
        link = "mailto:eve~ops@example.com?subject=100%25%20sure%7E&body=x+y"
        HandOver(app, [link]).check_ended_quickly()
        landed = run.page = standin.wait_page(since=mark, href=address_with(standin, link))
        assert landed.run("return location.href") == address_with(standin, link)
        assert landed.run("return document.referrer") == page.href  # the old page navigated itself
        requests = [r for r in standin.requests.since(requests_mark) if r["host"] == standin.host]
        assert [query_pairs(r) for r in requests] == [[("mailto", link)]]

    def test_link_clicked_in_the_page_comes_back_through_the_default_handler(self, run, standin, opened):
        link = "mailto:round-trip@example.org?subject=Back%20again&body=via%20the%20desktop"
        page = run.go_to(standin, mail_page_path(handler=True, link=link))
        opened_mark = opened.mark()
        mark = standin.reports.mark()
        _, _, width, height = run.window.geometry()
        run.window.click(width // 2, height // 2)  # the link fills the page
        call = wait_mail_calls(standin, page, 1, mark)[0]
        assert call["link"] == link
        assert page.run("return {calls: mailCalls, href: location.href}") == {"calls": [link], "href": page.href}
        # It went to zelto (the default mail handler), not to the recorder.
        assert opened.since(opened_mark) == []


# -- the first page has not committed yet --------------------------------------


def standin_pid():
    with open(os.path.join(os.environ["ZELTO_E2E_RUN"], "logs", "standin.ready")) as f:
        return int(f.read().split()[0])


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


@contextlib.contextmanager
def service_not_answering():
    """The stand-in stopped (SIGSTOP): connections wait, no response comes."""
    pid = standin_pid()
    os.kill(pid, signal.SIGSTOP)
    try:
        wait_for(lambda: process_state(pid) in ("T", "t"), 10, what="the stand-in stopped")
        yield
    finally:
        os.kill(pid, signal.SIGCONT)


def test_link_before_the_first_page_commits_is_delivered_when_it_does(zelto, standin, screen):
    link = "mailto:early@example.com?subject=before%20the%20page"
    with service_not_answering():
        app = zelto.start(profile=Profile.fresh("mail-before-commit"))
        # The window exists (the link is not parked) and its first page cannot
        # have committed: its response has not been sent.
        screen.wait_window(app.pid)
        HandOver(app, [link]).check_ended_quickly()
    landed = standin.wait_page(since=app.reports_mark, href=address_with(standin, link))
    requests = service_page_requests(app, standin)
    assert [query_pairs(r) for r in requests] == [[], [("mailto", link)]]
    # The script ran in the committed first page, which then navigated: not
    # earlier, in the empty document the window starts with.
    assert requests[1]["headers"].get("referer") == standin.address
    assert landed.run("return document.referrer") == standin.address


# -- no session bus ----------------------------------------------------------


def test_launch_with_a_link_and_no_session_bus_opens_the_window_on_it(zelto, standin, screen):
    link = "mailto:nobus@example.com?subject=no%20bus"
    nowhere = "unix:path=" + os.path.join(os.environ["ZELTO_E2E_RUN"], "no-such-folder", "bus")
    app = zelto.start(link, profile=Profile.fresh("mail-no-bus"), env={"DBUS_SESSION_BUS_ADDRESS": nowhere})
    # GTK and WebKit's page process say so themselves when they find no bus (and so no bus for
    # assistive technologies): the situation this test makes.
    app.expect_glib_message(r"Gtk-WARNING \*\*: .*Unable to acquire session bus")
    app.expect_glib_message(r"WARNING \*\*: .*Can't connect to a11y bus")
    page = app.wait_page()
    screen.wait_window(app.pid)
    assert page.href == address_with(standin, link)
    assert query_pairs(app.requests()[0]) == [("mailto", link)]
    assert not gdbus.name_has_owner(APP_ID)


# -- the hand-over as the bus sees it ---------------------------------------------
#
# A stand-in for a running zelto owns the identifier's name on the session bus,
# records every org.freedesktop.Application call and refuses Open with an
# error, as an instance that is going away might.

FAKE_INSTANCE = r"""
import json, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
name, path, record, ready = sys.argv[1:5]
XML = '''<node><interface name="org.freedesktop.Application">
  <method name="Activate"><arg type="a{sv}" direction="in"/></method>
  <method name="Open"><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/></method>
  <method name="ActivateAction"><arg type="s" direction="in"/><arg type="av" direction="in"/>
    <arg type="a{sv}" direction="in"/></method>
</interface></node>'''
def called(connection, sender, object_path, interface, method, parameters, invocation):
    with open(record, "a") as f:
        f.write(json.dumps({"interface": interface, "method": method, "signature": parameters.get_type_string(),
                            "args": parameters.unpack()}) + "\n")
    if method == "Open":
        invocation.return_dbus_error("org.example.Zelto.Refused", "not taking links now")
    else:
        invocation.return_value(None)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], called, None, None)
Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                               lambda *a: open(ready, "w").close(), lambda *a: sys.exit("name taken"))
GLib.MainLoop().run()
"""


@pytest.fixture
def fake_instance():
    folder = os.path.join(os.environ["ZELTO_E2E_RUN"], "fake-instance")
    os.makedirs(folder)
    record, ready = os.path.join(folder, "calls.jsonl"), os.path.join(folder, "ready")
    wait_for(lambda: not gdbus.name_has_owner(APP_ID), 30, what="no instance of %s on the bus" % APP_ID)
    process = subprocess.Popen(["/usr/bin/python3", "-c", FAKE_INSTANCE, APP_ID, gdbus.object_path_of(APP_ID),
                                record, ready])
    try:
        wait_for(lambda: os.path.exists(ready) or process.poll() is not None, 15, what="the fake instance")
        assert process.poll() is None, "the fake instance ended"

        def calls():
            if not os.path.exists(record):
                return []
            with open(record, encoding="utf-8") as f:
                return [json.loads(line) for line in f]

        yield calls
    finally:
        process.terminate()
        process.wait(scaled(15))


def test_hand_over_calls_the_application_interface_and_reports_a_refusal(fake_instance, standin):
    launcher = App(standin, profile=Profile.sandbox(),
                   env={"XDG_ACTIVATION_TOKEN": "token-from-the-launcher", "DESKTOP_STARTUP_ID": "startup-1"})
    platform = {"activation-token": "token-from-the-launcher", "desktop-startup-id": "startup-1"}

    # Launched without a URL: the running instance is activated (it presents its window).
    HandOver(launcher, []).check_ended_quickly()
    # With URLs: all of them, as written and in order, in one Open; refused here.
    links = ["mailto:a@example.com?subject=one%20two", "https://other.example/x?y=%7E", 'mailto:"q\\b"@example.com']
    refused = HandOver(launcher, links)
    refused.check_ended_quickly(status=101)
    assert refused.stderr.startswith("Zelto не запустилась: "), refused.stderr
    assert "not taking links now" in refused.stderr
    # A launcher that gives only an activation token (sway's exec does): GTK 4.8 on Wayland reads
    # the token only as the startup id, so it goes under both keys.
    token_only = App(standin, profile=Profile.sandbox(), env={"XDG_ACTIVATION_TOKEN": "token-only"},
                     unset=("DESKTOP_STARTUP_ID",))
    HandOver(token_only, []).check_ended_quickly()

    assert fake_instance() == [
        {"interface": "org.freedesktop.Application", "method": "Activate", "signature": "(a{sv})",
         "args": [platform]},
        {"interface": "org.freedesktop.Application", "method": "Open", "signature": "(asa{sv})",
         "args": [links, platform]},
        {"interface": "org.freedesktop.Application", "method": "Activate", "signature": "(a{sv})",
         "args": [{"activation-token": "token-only", "desktop-startup-id": "token-only"}]},
    ]
