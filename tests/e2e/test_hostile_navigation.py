"""Navigation targets built to confuse a host check, each decided on the real
binary: the page navigates its main frame there (location.assign) and the
window either loads it from the service host, hands it to the default
application exactly as the URL parser reads it, or does neither."""

import types

import pytest

from zelto_e2e.actions import js
from zelto_e2e.app import Profile

H = "mail.zelto.com"  # the service host of the default build; replaced by the run's below

# (what, target, URL handed to the default application)
HANDED_ON = [
    ("service host as user name", "https://{h}@other.example/", "https://{h}@other.example/"),
    ("service host as user name and password", "https://{h}:pw@other.example/x", "https://{h}:pw@other.example/x"),
    ("backslash ends the authority", "https://other.example\\@{h}/", "https://other.example/@{h}/"),
    ("backslashes for slashes", "https:\\\\other.example\\b", "https://other.example/b"),
    ("slash and backslash", "/\\other.example/sb", "https://other.example/sb"),
    ("two backslashes", "\\\\other.example\\x", "https://other.example/x"),
    ("protocol-relative", "//other.example/pr", "https://other.example/pr"),
    ("trailing dot", "https://{h}./", "https://{h}./"),
    ("service host as a prefix", "https://{h}.evil.example/", "https://{h}.evil.example/"),
    ("service host with a suffix", "https://{h}-evil.example/", "https://{h}-evil.example/"),
    ("service host as a suffix", "https://evil{h}/", "https://evil{h}/"),
    ("subdomain", "https://sub.{h}/", "https://sub.{h}/"),
    ("www subdomain", "https://www.{h}/", "https://www.{h}/"),
    ("parent domain", "https://{parent}/", "https://{parent}/"),
    ("percent-encoded dot to a longer host", "https://{h}%2Eother.example/", "https://{h}.other.example/"),
    ("ideographic full stop", "https://{h}\u3002other.example/", "https://{h}.other.example/"),
    ("newline inside the host", "https://{h}\n.other.example/", "https://{h}.other.example/"),
    ("tab inside the host", "https://other.exa\tmple/t", "https://other.example/t"),
    ("spaces around", "  https://other.example/sp  ", "https://other.example/sp"),
    ("Cyrillic look-alike letter", "https://m\u0430il.{rest}/", "https://xn--mil-6cd.{rest}/"),
    ("IPv4 dotted", "https://127.0.0.1/", "https://127.0.0.1/"),
    ("IPv4 as one number", "https://2130706433/", "https://127.0.0.1/"),
    ("IPv4 in hex", "https://0x7f000001/", "https://127.0.0.1/"),
    ("IPv4 with a hex part", "https://0x7f.0.0.1/", "https://127.0.0.1/"),
    ("IPv4 in octal", "https://0177.0.0.1/", "https://127.0.0.1/"),
    ("IPv4 short form", "https://127.1/", "https://127.0.0.1/"),
    ("IPv6 loopback", "https://[::1]/", "https://[::1]/"),
    ("IPv6 written out", "https://[0:0:0:0:0:0:0:1]/", "https://[::1]/"),
    ("IPv4-mapped IPv6", "https://[::ffff:127.0.0.1]/", "https://[::ffff:7f00:1]/"),
    ("another host over http", "http://other.example/h", "http://other.example/h"),
    ("another host on a port", "https://other.example:8443/p", "https://other.example:8443/p"),
    ("upper-case scheme and host", "HTTPS://OTHER.EXAMPLE/U", "https://other.example/U"),
]

# (what, target): nothing handed on, the page stays
NOTHING = [
    ("a NUL in the host", "https://{h}%00.other.example/"),
    ("an @ in the host", "https://{h}%40other.example/"),
    ("file: URL", "file:///etc/passwd"),
    ("file: URL naming the service host", "file://{h}/etc/passwd"),
    ("javascript: URL", "javascript:void(0)"),
    ("blob: of another origin", "blob:https://other.example/00000000-0000-0000-0000-000000000000"),
]

# (what, target, request-target the service receives): loaded from the service host
LOADED = [
    ("host in capitals", "https://{H}/upper", "/upper"),
    ("percent-encoded host", "https://mail%2Ezelto.com/pct", "/pct"),
    ("full-width letters", "https://\uff4d\uff41\uff49\uff4c.zelto.com/fullwidth", "/fullwidth"),
    ("default port written", "https://{h}:443/port", "/port"),
    ("scheme without slashes", "https:other.example/no-slashes", "/other.example/no-slashes"),
    ("backslash after the service host", "https://{h}\\@other.example/", "/@other.example/"),
    ("another host as user name", "https://other.example%2F@{h}/userinfo", "/userinfo"),
]


def fill(text, host):
    parent = host.split(".", 1)[1]
    return text.format(h=host, H=host.upper(), parent=parent, rest=parent)


@pytest.fixture(scope="class")
def run(zelto_for_module, standin):
    if standin.host != H:
        pytest.skip("the cases are written for the service host %s" % H)
    app = zelto_for_module.start(profile=Profile.fresh("hostile-navigation"))
    yield types.SimpleNamespace(app=app, page=app.wait_page())
    # Each of the tests after the class starts a run of its own.
    app.stop()


def assign(page, target):
    # A target the parser refuses makes location.assign throw: that decides nothing either.
    return page.run("try { location.assign(%s); return 'assigned'; } catch (e) { return e.name; }" % js(target))


class TestOneRun:
    """The targets that leave the page where it is share one run."""

    @pytest.mark.parametrize("what,target,expected", HANDED_ON, ids=[c[0] for c in HANDED_ON])
    def test_handed_to_the_default_application(self, run, standin, opened, what, target, expected):
        target, expected = fill(target, standin.host), fill(expected, standin.host)
        step = opened.mark()
        loads = standin.reports.mark()
        assign(run.page, target)
        opened.wait(lambda url: url == expected, since=step, what=what)
        # The page stays: it still answers, and nothing was loaded in its place.
        assert run.page.run("return zeltoTest.pageId") == run.page.id
        assert standin.reports.reports(loads, type="load", top=True) == []
        assert opened.since(step) == [expected]


    @pytest.mark.parametrize("what,target", NOTHING, ids=[c[0] for c in NOTHING])
    def test_neither_loaded_nor_handed_on(self, run, standin, opened, what, target):
        target = fill(target, standin.host)
        step = opened.mark()
        requests = standin.requests.mark()
        assign(run.page, target)
        # A page script runs after whatever the navigation caused on the way.
        run.page.run("await fetch('/__env.js'); await new Promise(r => setTimeout(r, 300));")
        assert run.page.run("return zeltoTest.pageId") == run.page.id
        assert opened.since(step) == []
        assert standin.requests.since(requests) == []


@pytest.mark.parametrize("what,target,request_target", LOADED, ids=[c[0] for c in LOADED])
def test_loaded_from_the_service_host(zelto, standin, opened, what, target, request_target):
    target = fill(target, standin.host)
    app = zelto.start(profile=Profile.fresh("hostile-loaded-" + request_target.strip("/").replace("/", "-")))
    page = app.wait_page()
    step = opened.mark()
    requests = standin.requests.mark()
    assign(page, target)
    standin.requests.wait(lambda r: r["host"] == standin.host and r["target"] == request_target, since=requests,
                          what=what)
    assert opened.since(step) == []


def test_a_data_url_in_the_main_frame_is_shown_and_not_handed_on(zelto, standin, opened):
    # data: passes the navigation policy, as frames of data: do; the engine then shows the document,
    # which has an opaque origin: no cookie or storage of the service reaches it.
    app = zelto.start(profile=Profile.fresh("hostile-data"))
    page = app.wait_page()
    step = opened.mark()
    requests = standin.requests.mark()
    assign(page, "data:text/html,<h1>not the service</h1>")
    with pytest.raises(Exception):
        page.run("return 1;", timeout=3)
    assert opened.since(step) == []
    assert standin.requests.since(requests) == []
