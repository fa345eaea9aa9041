"""Mail links as the service's pages receive them: in the service address, or through
window.zeltoMailto on the mail page (site/service/mail/index.html)."""

import urllib.parse

from .waiting import wait_for


def form_urlencoded(text):
    """application/x-www-form-urlencoded byte serializer (URL Standard)."""
    kept = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-._"
    return "".join(chr(b) if b in kept else "+" if b == 0x20 else "%%%02X" % b for b in text.encode("utf-8"))


def address_with(standin, link):
    """The service address carrying the link as its one "mailto" pair."""
    return standin.address + "?mailto=" + form_urlencoded(link)


def mail_page_path(handler, link=None):
    """The mail page; with `handler` it defines window.zeltoMailto, with `link` its page-filling
    link points there."""
    query = {"zeltoMailto": "report"} if handler else {}
    if link is not None:
        query["link"] = link
    return "/mail/" + ("?" + urllib.parse.urlencode(query) if query else "")


def go_to(standin, page, path):
    """Navigates `page` to `path` on the service host; returns the new page."""
    mark = standin.reports.mark()
    href = standin.origin + path
    # Not page.run: the page is gone before it could report a result.
    standin.queue_script(page.id, "location.assign(%r);" % path)
    return standin.wait_page(since=mark, href=href, what="the page %s" % href)


def wait_mail_calls(standin, page, count, since):
    """The first `count` window.zeltoMailto calls that `page` reported after `since`."""

    def enough():
        calls = page.reports(since, type="mailto")
        return calls[:count] if len(calls) >= count else None

    return wait_for(enough, 15, what="%d window.zeltoMailto call(s) in %s" % (count, page.href),
                    describe=lambda: standin.reports.describe(since))
