"""Navigation end to end: the window stays on the service host; every other
destination goes to the default application (the sandbox's recorder) and the
page stays as it was; in-page schemes load; file: URLs go nowhere.

One run of zelto serves the module. The tests that navigate the window away
come last.
"""

import time
import types

import pytest

from zelto_e2e.actions import add_frame, click_link, js, submit_form
from zelto_e2e.app import Profile


@pytest.fixture(scope="module")
def run(zelto_for_module):
    profile = Profile.fresh("navigation")
    local = profile.local_file_the_recorder_would_get()
    app = zelto_for_module.start(profile=profile)
    page = app.wait_page()
    return types.SimpleNamespace(app=app, page=page, local=local)


def assert_page_stayed(run, standin, top_loads_mark):
    assert run.page.run("return [zeltoTest.pageId, location.href]") == [run.page.id, run.page.href]
    assert standin.reports.reports(top_loads_mark, type="load", top=True) == []


def foreign_requests(run, standin):
    return [r for r in run.app.requests() if r["host"] != standin.host]


def hand_on_each(run, opened, cases):
    """Runs each case's action and waits for its URL at the default handler;
    returns everything the handler got meanwhile."""
    mark = opened.mark()
    for what, action, expected in cases:
        step = opened.mark()
        action()
        assert opened.wait(lambda url: url == expected, since=step, what=what) == expected
    return opened.since(mark)


def test_other_destinations_go_to_the_default_application_and_the_page_stays(run, standin, opened):
    page = run.page
    cases = [
        ("a link to another host",
         lambda: click_link(page, "https://other.example/path?q=1#frag"),
         "https://other.example/path?q=1#frag"),
        ("a link in capitals to another host",
         lambda: click_link(page, "HTTPS://OTHER.EXAMPLE/Up"),
         "https://other.example/Up"),
        ("a link to a subdomain of the service host",
         lambda: click_link(page, "https://sub.%s/inbox" % standin.host),
         "https://sub.%s/inbox" % standin.host),
        ("a link to another host over http with a port",
         lambda: click_link(page, "http://www.example.org:8080/x"),
         "http://www.example.org:8080/x"),
        ("a form sent by GET to another host",
         lambda: submit_form(page, "https://other.example/search", "get", {"q": "a b", "lang": "en"}),
         "https://other.example/search?q=a+b&lang=en"),
        ("a form sent by POST to another host: its body goes nowhere",
         lambda: submit_form(page, "https://other.example/post", "post", {"secret": "body"}),
         "https://other.example/post"),
        ("location.assign to another host",
         lambda: page.run("location.assign('https://www.example.org/assigned?x=1');"),
         "https://www.example.org/assigned?x=1"),
        ("a mailto: link",
         lambda: click_link(page, "mailto:someone@example.org?subject=Hi%20there"),
         "mailto:someone@example.org?subject=Hi%20there"),
        ("a tel: link",
         lambda: click_link(page, "tel:+1-555-0100"),
         "tel:+1-555-0100"),
        ("an ftp: link",
         lambda: click_link(page, "ftp://files.example/pub/file.txt"),
         "ftp://files.example/pub/file.txt"),
    ]
    top_loads = standin.reports.mark()
    handed = hand_on_each(run, opened, cases)
    assert handed == [expected for _, _, expected in cases], "each once, nothing else"
    assert_page_stayed(run, standin, top_loads)
    assert foreign_requests(run, standin) == [], "nothing was loaded from another host"


def test_a_frame_from_another_host_is_handed_on_each_time_and_not_loaded(run, standin, opened):
    src = "https://other.example/frame.html?framed"
    frame_loads = standin.reports.mark()
    handed = hand_on_each(run, opened, [
        ("the frame", lambda: add_frame(run.page, src, name="foreign-1"), src),
        ("the same frame again", lambda: add_frame(run.page, src, name="foreign-2"), src),
    ])
    assert handed == [src, src]
    # Each frame still holds the empty document it started with.
    for name in ("foreign-1", "foreign-2"):
        assert run.page.run("return document.getElementById(%s).contentWindow.location.href" % js(name)) == "about:blank"
    assert standin.reports.reports(frame_loads, type="load", top=False) == []
    assert foreign_requests(run, standin) == []


FRAME_SCRIPT = """
const frame = document.createElement('iframe');
const loaded = new Promise((resolve) => {
  addEventListener('message', function heard(event) {
    if (event.source === frame.contentWindow) { removeEventListener('message', heard); resolve(event.data); }
  });
});
frame.src = %s;
document.body.append(frame);
const timeout = new Promise((resolve) => setTimeout(() => resolve('no message'), 10000));
return await Promise.race([loaded, timeout]);
"""

REPORTING_DOCUMENT = "<script>parent.postMessage(location.protocol + ' loaded', '*')</script>"


def test_frames_on_the_service_host_and_in_page_schemes_load(run, standin, opened):
    mark = opened.mark()
    # Any port of the service host is the service host.
    frame_loads = standin.reports.mark()
    src = "https://%s:8443/frame.html" % standin.host
    add_frame(run.page, src)
    frame = standin.wait_page(since=frame_loads, top=False, href=src)
    assert frame.run("return location.origin") == "https://%s:8443" % standin.host

    data_url = "data:text/html," + REPORTING_DOCUMENT.replace("#", "%23")
    assert run.page.run(FRAME_SCRIPT % js(data_url)) == "data: loaded"
    assert run.page.run(FRAME_SCRIPT % "URL.createObjectURL(new Blob([%s], {type: 'text/html'}))" % js(REPORTING_DOCUMENT)) == "blob: loaded"
    # A frame showing a data: document (another origin) navigated to about:blank:
    # only if that navigation happens can the page look inside the frame.
    assert run.page.run(
        "const f = document.createElement('iframe'); f.src = %s; document.body.append(f);"
        "await new Promise((r) => { f.onload = r; });"
        "f.src = 'about:blank';"
        "for (let i = 0; i < 200; i++) {"
        "  try { if (f.contentWindow.location.href === 'about:blank') return 'about:blank'; } catch (e) {}"
        "  await new Promise((r) => setTimeout(r, 50));"
        "}"
        "return 'still the data: document';" % js(data_url)
    ) == "about:blank"
    assert opened.since(mark) == []


def test_file_urls_are_never_handed_to_the_system(run, standin, opened):
    file_url = "file://" + run.local
    mark = opened.mark()
    top_loads = standin.reports.mark()
    click_link(run.page, file_url)
    run.page.run("location.assign(%s);" % js(file_url))
    add_frame(run.page, file_url)
    # Decisions come one at a time, in order: once a later link has reached
    # the recorder, the file: URLs would have too.
    marker = "https://other.example/after-file-urls"
    click_link(run.page, marker)
    opened.wait(lambda url: url == marker, since=mark)
    assert opened.since(mark) == [marker]
    assert_page_stayed(run, standin, top_loads)


# -- last: these move the window to other pages of the service ------------------


def test_the_service_host_stays_in_the_window_for_links_forms_and_script(run, standin, opened):
    mark = opened.mark()
    landing = "https://%s/nav/landing" % standin.host
    cases = [
        # (what, action on the current page, address of the new page, its title)
        ("a link with the host in capitals",
         lambda page: click_link(page, "https://%s/nav/landing?via=link" % standin.host.upper()),
         landing + "?via=link", "GET via=link"),
        ("a form sent by GET",
         lambda page: submit_form(page, "/nav/landing", "get", {"q": "a b"}),
         landing + "?q=a+b", "GET q=a+b"),
        ("a form sent by POST",
         lambda page: submit_form(page, "/nav/landing", "post", {"note": "hello world"}),
         landing, "POST note=hello+world"),
        ("location.assign",
         lambda page: page.run("location.assign('/nav/landing?via=assign');"),
         landing + "?via=assign", "GET via=assign"),
    ]
    for what, action, href, title in cases:
        loads = standin.reports.mark()
        action(run.page)
        run.page = standin.wait_page(since=loads, href=href, what=what)
        assert run.page.load["title"] == title, what
    assert opened.since(mark) == []


def test_a_link_to_another_host_opens_no_connection_to_that_host(run, standin, opened):
    # The engine would open a connection to a clicked link's host before the navigation is decided,
    # and to whatever <link rel=preconnect> names; neither host is ever loaded from here.
    mark = standin.connections.mark()
    run.page.run(
        "for (const [rel, href] of [['preconnect', 'https://www.example.org/'],"
        "                           ['dns-prefetch', 'https://files.example/']]) {"
        "  const l = document.createElement('link'); l.rel = rel; l.href = href; document.head.append(l);"
        "}"
    )
    step = opened.mark()
    click_link(run.page, "https://other.example/preconnect-check")
    opened.wait(lambda url: url == "https://other.example/preconnect-check", since=step)
    # A preconnect starts at once; a navigation to the service host after it shows the engine has
    # moved on.
    run.page.run("await fetch('/__env.js');")
    time.sleep(1)
    hosts = {c["sni"] for c in standin.connections.since(mark)}
    assert hosts <= {standin.host}, hosts
