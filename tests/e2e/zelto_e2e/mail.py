"""Mail links as the tests hand them to zelto: a second process that hands its
arguments over to the running one, the harness pages that receive them
(site/service/mail/index.html; ?zeltoMailto=report gives the page the
function), and the address a link makes for the service."""

import subprocess
import time
import urllib.parse

from .waiting import scaled, wait_for

# A second process only hands its links over: it is done in a fraction of a
# second (most of it loading the shared libraries it is linked with).
HAND_OVER_SECONDS = 5.0


def form_urlencoded(text):
    """application/x-www-form-urlencoded byte serializer (URL Standard)."""
    kept = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-._"
    return "".join(chr(b) if b in kept else "+" if b == 0x20 else "%%%02X" % b for b in text.encode("utf-8"))


def address_with(standin, link):
    """The service address carrying the link as its one "mailto" pair."""
    return standin.address + "?mailto=" + form_urlencoded(link)


def mail_page_path(handler, link=None):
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


class HandOver:
    """A second zelto process, run to its end; by default with the environment of a running one."""

    def __init__(self, app, args, trace=None, env=None):
        command = [app.binary, *args]
        if trace is not None:
            # -f: helper processes and threads too; what it opens windows and web engines with.
            command = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=execve,connect", "--", *command]
        start = time.monotonic()
        done = subprocess.run(command, env=env or app.env, cwd=app.profile.home, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=scaled(60))
        self.seconds = time.monotonic() - start
        self.status = done.returncode
        self.stderr = done.stderr.decode("utf-8", "replace")
        self.trace = trace

    def check_ended_quickly(self, status=0):
        assert self.status == status, self.stderr
        assert self.seconds < scaled(HAND_OVER_SECONDS), "the hand-over took %.1fs" % self.seconds

    def traced_calls(self):
        with open(self.trace, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()


def wait_mail_calls(standin, page, count, since):
    """The first `count` window.zeltoMailto calls that `page` reported after `since`."""

    def enough():
        calls = page.reports(since, type="mailto")
        return calls[:count] if len(calls) >= count else None

    return wait_for(enough, 15, what="%d window.zeltoMailto call(s) in %s" % (count, page.href),
                    describe=lambda: standin.reports.describe(since))
