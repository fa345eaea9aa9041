"""Requests for new windows end to end: every one goes to the default
application (the sandbox's recorder) before window.open returns null, none
opens a window, a file: URL goes nowhere. The engine drops pop-ups made without
a user gesture unless told otherwise, so most requests here come from a real
click through X; the rest show that requests without one are heard as well.
"""

import types

import pytest

from zelto_e2e.actions import Tapper, js
from zelto_e2e.app import Profile


@pytest.fixture(scope="module")
def run(zelto_for_module, screen):
    profile = Profile.fresh("new-windows")
    local = profile.local_file_the_recorder_would_get()
    # The recorder also takes about: URLs, to see about:blank handed on.
    profile.set_default_handler("x-scheme-handler/about", "zelto-e2e-recorder.desktop")
    app = zelto_for_module.start(profile=profile)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    return types.SimpleNamespace(app=app, page=page, window=window, tapper=Tapper(page, window), local=local)


def window_open(url):
    # What reaches the page: null, or a window.
    return "const w = window.open(%s); return w === null ? null : 'a window';" % js(url)


def follow_link(url, **attributes):
    return (
        "const a = document.createElement('a'); a.href = %s;"
        "for (const [k, v] of Object.entries(%s)) a.setAttribute(k, v);"
        "document.body.append(a); a.click(); a.remove();" % (js(url), js(attributes))
    )


def submit_form(action, method, fields):
    return (
        "const f = document.createElement('form'); f.action = %s; f.method = %s; f.target = '_blank';"
        "for (const [k, v] of Object.entries(%s)) {"
        "  const i = document.createElement('input'); i.type = 'hidden'; i.name = k; i.value = v; f.append(i);"
        "}"
        "document.body.append(f); f.submit();" % (js(action), js(method), js(fields))
    )


def test_every_request_for_a_new_window_goes_to_the_default_application(run, standin, opened, screen):
    service = "https://" + standin.host
    cases = [
        # (what, on tap, URL handed on)
        ("window.open to another host", window_open("https://other.example/page?x=1#f"),
         "https://other.example/page?x=1#f"),
        ("window.open to the service host", window_open(service + "/compose?to=a%40b.example"),
         service + "/compose?to=a%40b.example"),
        ("window.open of about:blank", window_open("about:blank"), "about:blank"),
        ("a link with target=_blank", follow_link("https://other.example/blank-link", target="_blank"),
         "https://other.example/blank-link"),
        ("a link with target=_blank to an ftp: address",
         follow_link("ftp://files.example/pub/file.txt", target="_blank"), "ftp://files.example/pub/file.txt"),
        ("a form with target=_blank sent by GET", submit_form(service + "/search", "get", {"q": "a b"}),
         service + "/search?q=a+b"),
        ("a form with target=_blank sent by POST: only its address is handed on",
         submit_form("https://other.example/post", "post", {"secret": "body"}), "https://other.example/post"),
    ]
    mark = opened.mark()
    for what, on_tap, expected in cases:
        step = opened.mark()
        report = run.tapper.tap(on_tap)
        assert report["ok"], (what, report)
        if on_tap.startswith("const w = window.open"):
            # window.open returns null, and only after the URL was handed on.
            assert report["value"] is None, what
            assert opened.since(step) == [expected], what
        else:
            # A link or form asks for its window after the click has been handled.
            opened.wait(lambda url: url == expected, since=step, what=what)
            assert opened.since(step) == [expected], what

    assert opened.since(mark) == [expected for _, _, expected in cases]
    assert len(screen.windows_of(run.app.pid)) == 1, "no second window"
    loaded_elsewhere = [r for r in run.app.requests() if r["path"] not in ("/", "/favicon.ico")]
    assert loaded_elsewhere == [], "no request was loaded anywhere"


def test_requests_made_without_a_direct_click_are_handed_on_too(run, standin, opened, screen):
    # "Click, fetch the link, open it": the request comes after an await, which ends the click's
    # user activation; a timer or a plain script has none at all.
    service = "https://" + standin.host
    cases = [
        ("window.open from a script", "return window.open(%s) === null;", "https://other.example/script"),
        ("window.open from a timer",
         "return await new Promise(r => setTimeout(() => r(window.open(%s) === null), 10));",
         "https://other.example/timer"),
        ("window.open after await fetch",
         "await fetch('/__env.js'); return window.open(%s) === null;", "https://other.example/after-fetch"),
        ("a target=_blank link clicked after await fetch",
         "await fetch('/__env.js'); const a = document.createElement('a'); a.href = %s; a.target = '_blank';"
         "document.body.append(a); a.click(); a.remove(); return true;", service + "/after-fetch-link"),
    ]
    for what, script, url in cases:
        step = opened.mark()
        assert run.page.run(script % js(url)) is True, what
        opened.wait(lambda opened_url: opened_url == url, since=step, what=what)
        assert opened.since(step) == [url], what
    assert len(screen.windows_of(run.app.pid)) == 1, "no second window"


def test_two_quick_requests_are_each_handed_on(run, opened):
    mark = opened.mark()
    first, second = "https://other.example/first", "https://www.example.org/second"
    assert run.tapper.tap(window_open(first))["value"] is None
    assert run.tapper.tap(window_open(second))["value"] is None
    assert opened.since(mark) == [first, second]


def test_window_open_of_a_file_url_opens_nothing(run, opened, screen):
    mark = opened.mark()
    report = run.tapper.tap(window_open("file://" + run.local))
    assert report["ok"] and report["value"] is None
    # The tap reports only after window.open has returned, and the file: URL
    # would have been handed on before that.
    assert opened.since(mark) == []
    assert len(screen.windows_of(run.app.pid)) == 1


