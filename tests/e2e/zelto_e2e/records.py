"""Reading the files that the sandbox's recorders append to.

Each log is read whole on every look (they stay small). A "mark" is the
number of complete entries at some moment; since(mark) gives what came after.
"""

import json
import os

from .waiting import wait_for


class _AppendOnlyLog:
    def __init__(self, path, name):
        self.path = path
        self.name = name

    def _complete_lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            text = f.read()
        # A line still being written has no newline yet.
        return text.split("\n")[:-1]

    def entries(self):
        return [self._parse(line) for line in self._complete_lines()]

    def _parse(self, line):
        return line

    def mark(self):
        return len(self._complete_lines())

    def since(self, mark=0, match=None):
        found = self.entries()[mark:]
        return [e for e in found if match is None or match(e)]

    def wait(self, match=None, since=0, timeout=10.0, what=None):
        """The first entry after `since` for which match(entry) is true."""

        def first_match():
            found = self.since(since, match)
            return found[0] if found else None

        return wait_for(
            first_match,
            timeout,
            what="%s in %s" % (what or "an entry", self.name),
            describe=lambda: self.describe(since),
        )

    def describe(self, since=0, limit=30):
        found = self.since(since)
        lines = [self._short(e) for e in found[-limit:]]
        skipped = len(found) - len(lines)
        head = "%s after mark %d: %d entries%s" % (self.name, since, len(found), " (last %d shown)" % limit if skipped else "")
        return "\n  ".join([head] + lines)

    def _short(self, entry):
        return str(entry)[:300]


class JsonLinesLog(_AppendOnlyLog):
    def _parse(self, line):
        return json.loads(line)


class RequestLog(JsonLinesLog):
    """Every request that reached the stand-in service."""

    # Requests that the harness's own page scripts make.
    HARNESS_PATHS = ("/__command", "/__report", "/__env.js", "/first.js", "/harness.js")

    def __init__(self, path):
        super().__init__(path, "the stand-in's request log")

    @classmethod
    def is_harness(cls, record):
        return record["path"] in cls.HARNESS_PATHS

    def since(self, mark=0, match=None, include_harness=False):
        found = super().since(mark, match)
        return found if include_harness else [r for r in found if not self.is_harness(r)]

    def _short(self, r):
        return "#%d %s https://%s:%d%s cookie=%r" % (r["seq"], r["method"], r["host"], r["port"], r["target"], r["cookie"])


class ReportLog(JsonLinesLog):
    """What the pages reported (POST /__report); each entry's "report" is the page's JSON."""

    def __init__(self, path):
        super().__init__(path, "the pages' reports")

    def wait_report(self, since=0, timeout=10.0, what=None, **fields):
        """The first report after `since` whose page JSON has all of `fields`."""

        def match(entry):
            report = entry["report"]
            return all(report.get(k) == v for k, v in fields.items())

        return self.wait(match, since, timeout, what or "a report with %s" % fields)["report"]

    def reports(self, since=0, **fields):
        return [
            e["report"] for e in self.since(since) if all(e["report"].get(k) == v for k, v in fields.items())
        ]

    def _short(self, e):
        return "#%d from %s: %s" % (e["seq"], e["origin"], json.dumps(e["report"], ensure_ascii=False)[:250])


class OpenedLog(_AppendOnlyLog):
    """URLs given to the recorder, the default handler of http, https, tel, ftp and mailto."""

    def __init__(self, path):
        super().__init__(path, "the URLs handed to the default handler")


class RevealedLog(JsonLinesLog):
    """Calls made to the FileManager1 recorder on the session bus."""

    def __init__(self, path):
        super().__init__(path, "the FileManager1 calls")


class NotificationLog(JsonLinesLog):
    """Calls made to the notification service on the session bus (sandbox/notifications.py)."""

    def __init__(self, path):
        super().__init__(path, "the notification service's calls")

    def shown(self, since=0, summary=None):
        """The Notify calls after `since`, those with this summary when one is given."""
        return self.since(since, lambda e: e["method"] == "Notify" and summary in (None, e["summary"]))

    def closed(self, since=0):
        """The ids that CloseNotification withdrew after `since`."""
        return [e["id"] for e in self.since(since, lambda e: e["method"] == "CloseNotification")]
