"""Downloads end to end: what becomes a download, the free names in the
Downloads folder, files that must survive, the file manager's reveal of each
finished download, and downloads that fail or are cut short leaving nothing.

One run of zelto with a fresh profile serves the whole module; the tests go
in file order and each download is waited for before the next starts, so the
names are predictable.
"""

import json
import os
import ssl
import types
import urllib.parse
import urllib.request

import pytest

from sandbox import routes
from zelto_e2e.actions import Tapper, add_frame, click_link, js
from zelto_e2e.app import Profile
from zelto_e2e.downloads import Downloads, attachment_url, wait_gone
from zelto_e2e.waiting import wait_for

OUTSIDE_TEXT = b"a file outside the Downloads folder\n"
PRECIOUS_TEXT = b"the user's own notes\n"


def attachment_body(host, size=64):
    """What /download/attachment sends for this host and size."""
    return routes.sample_body(types.SimpleNamespace(host=host, path="/download/attachment", query={"size": [str(size)]}))


def held_url(standin, name, size, **params):
    query = {"name": name, "size": str(size), **params}
    return "https://%s/download/held?%s" % (standin.host, urllib.parse.urlencode(query))


def open_gate(standin, gate):
    """Lets the downloads held at `gate` go on (a request of the test's own,
    trusted through the sandbox's system bundle like the application's)."""
    context = ssl.create_default_context()
    with urllib.request.urlopen("https://%s/gate/open?name=%s" % (standin.host, gate), context=context, timeout=10) as r:
        assert r.status == 200


@pytest.fixture(scope="module")
def run(zelto_for_module, screen, revealed):
    profile = Profile.fresh("downloads")
    folder = os.path.join(profile.home, "Downloads")
    os.makedirs(folder)
    # Things already in the folder, all of which must come through untouched.
    outside = os.path.join(profile.home, "outside")
    os.makedirs(outside)
    with open(os.path.join(outside, "target.txt"), "wb") as f:
        f.write(OUTSIDE_TEXT)
    for name in ("notes.txt", "keep.bin.wkdownload", "keep.bin.wkdownload~"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(PRECIOUS_TEXT + name.encode())
    os.symlink(os.path.join(outside, "target.txt"), os.path.join(folder, "link.txt"))
    os.mkdir(os.path.join(folder, "folder.zip"))
    snapshot = {name: snapshot_of(os.path.join(folder, name)) for name in os.listdir(folder)}
    snapshot["../outside/target.txt"] = snapshot_of(os.path.join(outside, "target.txt"))

    app = zelto_for_module.start(profile=profile)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    return types.SimpleNamespace(
        app=app, page=page, window=window, downloads=Downloads(folder, revealed), snapshot=snapshot,
    )


def snapshot_of(path):
    """What must not change about a file, folder or link: type, identity, bytes, time."""
    st = os.lstat(path)
    if os.path.islink(path):
        content = ("link", os.readlink(path))
    elif os.path.isdir(path):
        content = ("folder", sorted(os.listdir(path)))
    else:
        with open(path, "rb") as f:
            content = ("file", f.read())
    return (st.st_ino, st.st_mode, st.st_mtime_ns, content)


def download(run, trigger, name, since=None):
    """Runs trigger(), waits for `name` to be revealed, returns its bytes."""
    mark = run.downloads.revealed.mark() if since is None else since
    trigger()
    run.downloads.wait_revealed(name, since=mark)
    return run.downloads.read(name)


# -- names ----------------------------------------------------------------------

NAME_CASES = [
    # (name suggested by the server, names it is saved under, one per download)
    ("report.pdf", ["report.pdf", "report (1).pdf", "report (2).pdf"]),
    ("archive.tar.gz", ["archive.tar.gz", "archive (1).tar.gz"]),
    ("README", ["README", "README (1)"]),
    # WebKit drops the leading dot of a suggested name (no hidden files), so a
    # name like .profile arrives as "profile".
    (".profile", ["profile", "profile (1)"]),
]


def test_each_download_gets_the_first_free_name_and_is_revealed_by_its_file_uri(run, standin, opened):
    opened_mark = opened.mark()
    mark = run.downloads.revealed.mark()
    expected_order = []
    for suggested, saved_as in NAME_CASES:
        for number, name in enumerate(saved_as):
            size = 64 + number  # each download of a name has bytes of its own
            url = attachment_url(standin, suggested, size=size, type="application/pdf" if name.endswith(".pdf") else None)
            body = download(run, lambda: add_frame(run.page, url), name)
            assert body == attachment_body(standin.host, size), name
            expected_order.append(name)

    assert run.downloads.revealed_names(mark) == expected_order, "one reveal per download, nothing else"
    first = run.downloads.revealed.since(mark)[0]
    assert first == {**first, "method": "ShowItems", "uris": [run.downloads.uri("report.pdf")]}
    assert first["uris"][0] == "file://" + urllib.parse.quote(os.path.realpath(run.downloads.path("report.pdf")))
    assert opened.since(opened_mark) == []


def test_files_already_there_survive_untouched(run, standin):
    mark = run.downloads.revealed.mark()
    for suggested, saved_as in [
        ("notes.txt", "notes (1).txt"),  # a file of the user's
        ("link.txt", "link (1).txt"),  # a symbolic link to a file elsewhere
        ("folder.zip", "folder (1).zip"),  # a folder
        # WebKit writes to "<name>.wkdownload" first and moves aside what is
        # there; a name whose intermediate names are taken is not free.
        ("keep.bin", "keep (1).bin"),
    ]:
        body = download(run, lambda: add_frame(run.page, attachment_url(standin, suggested)), saved_as, since=mark)
        assert body == attachment_body(standin.host), saved_as

    folder = run.downloads.folder
    for name, before in run.snapshot.items():
        assert snapshot_of(os.path.join(folder, name)) == before, name
    assert not os.path.lexists(run.downloads.path("keep.bin")), "the skipped reservation is released"


# -- what becomes a download ------------------------------------------------------


def test_attachments_unknown_types_and_download_links_are_saved_whatever_their_host(run, standin, opened):
    service = "https://" + standin.host
    cases = [
        # (what the page does, saved as, expected bytes)
        ("a frame loads a type the web view cannot show",
         lambda: add_frame(run.page, service + "/download/unknown?size=80"),
         "unknown", routes.sample_body(types.SimpleNamespace(host=standin.host, path="/download/unknown", query={"size": ["80"]}))),
        ("a download link to the service, no name from the server: the attribute names it",
         lambda: click_link(run.page, "/download/unknown?size=70", download="export.csv"),
         "export.csv", routes.sample_body(types.SimpleNamespace(host=standin.host, path="/download/unknown", query={"size": ["70"]}))),
        ("a download link whose server names the file: the server's name wins",
         lambda: click_link(run.page, attachment_url(standin, "from-server.txt"), download="from-attribute.txt"),
         "from-server.txt", attachment_body(standin.host)),
        ("a download link to another host",
         lambda: click_link(run.page, attachment_url(standin, "cross.txt", host="files.example"), download=""),
         "cross.txt", attachment_body("files.example")),
        ("a download link to another host names nothing: its attribute's name is not used",
         lambda: click_link(run.page, "https://other.example/download/unknown?size=90", download="evil.desktop"),
         "unknown (1)", routes.sample_body(types.SimpleNamespace(host="other.example", path="/download/unknown", query={"size": ["90"]}))),
        ("a download link on the service that redirects to another host",
         lambda: click_link(run.page, "/download/redirect?to=" + urllib.parse.quote(attachment_url(standin, "redirected.txt", host="files.example")), download=""),
         "redirected.txt", attachment_body("files.example")),
        ("a download link to a blob the page made",
         lambda: run.page.run("const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['made by the page']));"
                              "a.download = 'blob.txt'; document.body.append(a); a.click();"),
         "blob.txt", b"made by the page"),
        ("a download link to a data: address",
         lambda: click_link(run.page, "data:text/plain,made%20by%20the%20page", download="data.txt"),
         "data.txt", b"made by the page"),
        ("an attachment sent gzip-encoded (Content-Length counts the encoded bytes)",
         lambda: add_frame(run.page, held_url(standin, "encoded.bin", 100_000, encoding="gzip")),
         "encoded.bin", routes.held_body("encoded.bin", 100_000)),
    ]
    opened_mark = opened.mark()
    for what, trigger, name, expected in cases:
        assert download(run, trigger, name) == expected, what
    assert opened.since(opened_mark) == [], "nothing went to the browser"
    foreign = [r for r in run.app.requests() if r["host"] != standin.host and "/download/" not in r["path"]]
    assert foreign == [], "only the downloads themselves were fetched from other hosts"


def test_real_clicks_on_download_links_to_another_host(run, standin, opened):
    opened_mark = opened.mark()
    # The link fills the window, and X clicks it: a click of the user's, not of a script.
    url = attachment_url(standin, "clicked.txt", host="other.example", size=100)
    run.page.run(
        "const a = document.createElement('a'); a.id = 'download-link'; a.href = %s; a.download = '';"
        "a.textContent = 'download'; a.style.cssText = 'position:fixed;inset:0;display:block;z-index:2147483647;background:#fff';"
        "document.body.append(a);" % js(url)
    )
    x, y, width, height = run.window.geometry()
    body = download(run, lambda: run.window.click(width // 2, height // 2), "clicked.txt")
    run.page.run("document.getElementById('download-link').remove();")
    assert body == attachment_body("other.example", 100)

    # A download link that targets a new window; like a pop-up, it needs the user's click.
    url = attachment_url(standin, "blank-target.txt", host="other.example", size=110)
    tapper = Tapper(run.page, run.window)
    body = download(run, lambda: tapper.tap(
        "const a = document.createElement('a'); a.href = %s; a.download = ''; a.target = '_blank';"
        "document.body.append(a); a.click(); a.remove();" % js(url)), "blank-target.txt")
    tapper.remove()
    assert body == attachment_body("other.example", 110)
    assert opened.since(opened_mark) == [], "nothing went to the browser"


def test_a_download_link_carries_the_service_s_cookies(run, standin):
    # The shell fetches download links itself; the login must come along.
    run.page.run("await fetch('/cookie/set?name=zelto_session&value=download-login');")
    body = download(run, lambda: click_link(run.page, "/cookie/echo", download="with-cookie.json"), "with-cookie.json")
    assert json.loads(body)["cookie"] == "zelto_session=download-login"


def test_the_page_has_no_way_to_ask_for_a_download_itself(run, standin, opened):
    # The click reports travel in a script world of their own: the page's
    # world has no such channel, and a plain link stays a plain link.
    channel = "window.webkit.messageHandlers.zeltoDownloadClick"
    assert run.page.run("return typeof %s" % channel) == "undefined"
    url = attachment_url(standin, "forged.txt", host="other.example")
    before = run.downloads.names()
    mark = opened.mark()
    run.page.run("try { %s.postMessage({href: %s, name: 'forged.txt'}); } catch (e) {}" % (channel, js(url)))
    click_link(run.page, url)
    assert opened.wait(lambda u: u == url, since=mark) == url, "handed to the browser, not downloaded"
    assert run.downloads.names() == before


def test_a_pdf_is_shown_in_place_not_downloaded(run, standin):
    mark = run.downloads.revealed.mark()
    before = run.downloads.names()
    src = "https://%s/download/sample.pdf" % standin.host
    viewer = run.page.run(
        "const f = document.createElement('iframe'); f.src = %s; document.body.append(f);"
        "for (let i = 0; i < 200; i++) {"
        "  const d = f.contentDocument;"
        "  const shown = d && d.URL === f.src && d.querySelector('iframe[src^=\"webkit-pdfjs-viewer:\"]');"
        "  if (shown) return shown.getAttribute('src');"
        "  await new Promise((r) => setTimeout(r, 50));"
        "}"
        "return null;" % js(src)
    )
    assert viewer is not None and viewer.startswith("webkit-pdfjs-viewer:"), "the frame shows the PDF"
    # Downloads end in the order they started, so once a later one is
    # revealed the PDF would have been too.
    download(run, lambda: add_frame(run.page, attachment_url(standin, "after-pdf.txt")), "after-pdf.txt", since=mark)
    assert run.downloads.revealed_names(mark) == ["after-pdf.txt"]
    assert run.downloads.names() - before == {"after-pdf.txt"}


# -- downloads under way and those that go wrong ----------------------------------


def wait_under_way(run, name, at_least):
    """Waits until `name` is reserved and WebKit has written part of it."""
    part = run.downloads.path(name + ".wkdownload")
    wait_for(
        lambda: os.path.exists(run.downloads.path(name)) and os.path.exists(part) and os.path.getsize(part) >= at_least,
        20, what="%s under way" % name, describe=lambda: sorted(run.downloads.names()),
    )


@pytest.mark.parametrize("end", ["corrupt", "short"], ids=["failed", "cut-short"])
def test_a_download_that_fails_or_is_cut_short_leaves_nothing_and_reveals_nothing(run, standin, end):
    name, size, gate = "broken-%s.bin" % end, 400_000, "gate-%s" % end
    mark = run.downloads.revealed.mark()
    before = run.downloads.names()
    add_frame(run.page, held_url(standin, name, size, gate=gate, end=end))
    wait_under_way(run, name, at_least=1)

    open_gate(standin, gate)
    wait_gone(run.downloads.path(name))
    wait_gone(run.downloads.path(name + ".wkdownload"))
    # A later download's reveal comes after the end of this one.
    download(run, lambda: add_frame(run.page, attachment_url(standin, "after-%s.txt" % end)), "after-%s.txt" % end, since=mark)
    assert run.downloads.revealed_names(mark) == ["after-%s.txt" % end]
    assert run.downloads.names() - before == {"after-%s.txt" % end}


def test_two_downloads_of_one_name_at_once_get_two_names(run, standin):
    mark = run.downloads.revealed.mark()
    sizes = (150_000, 150_001)
    for size in sizes:
        add_frame(run.page, held_url(standin, "twin.txt", size, gate="twins"))
    # Both are under way, each in a file of its own, before either may finish.
    wait_under_way(run, "twin.txt", at_least=1)
    wait_under_way(run, "twin (1).txt", at_least=1)

    open_gate(standin, "twins")
    run.downloads.wait_revealed("twin.txt", since=mark)
    run.downloads.wait_revealed("twin (1).txt", since=mark)
    assert sorted(run.downloads.revealed_names(mark)) == ["twin (1).txt", "twin.txt"]
    contents = {run.downloads.read("twin.txt"), run.downloads.read("twin (1).txt")}
    assert contents == {routes.held_body("twin.txt", size) for size in sizes}


# Last: WebKit drops the page's fetches that are under way when a top-level
# navigation turns into a download (their promises never settle), which stops
# the harness page from taking further commands.
def test_an_attachment_link_in_the_page_itself_is_saved_and_the_page_stays(run, standin, opened):
    opened_mark = opened.mark()
    top_loads = standin.reports.mark()
    body = download(run, lambda: click_link(run.page, attachment_url(standin, "main-frame.txt", size=90)), "main-frame.txt")
    assert body == attachment_body(standin.host, 90)
    assert standin.reports.reports(top_loads, type="load", top=True) == [], "the page was not replaced"
    assert opened.since(opened_mark) == []
