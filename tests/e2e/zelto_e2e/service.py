"""The stand-in service as the tests see it: its logs, and the pages it serves."""

import http.client
import json
import os
import urllib.parse

from .records import JsonLinesLog, ReportLog, RequestLog


class PageScriptError(AssertionError):
    pass


class StandIn:
    def __init__(self, env=os.environ):
        self.host = env["ZELTO_E2E_SERVICE_HOST"]
        self.foreign_hosts = env["ZELTO_E2E_FOREIGN_HOSTS"].split()
        self.origin = "https://%s" % self.host
        self.address = self.origin + "/"
        self.requests = RequestLog(env["ZELTO_E2E_REQUESTS"])
        self.reports = ReportLog(env["ZELTO_E2E_REPORTS"])
        self.connections = JsonLinesLog(env["ZELTO_E2E_CONNECTIONS"], "the stand-in's TLS handshakes")
        self._control = urllib.parse.urlsplit(env["ZELTO_E2E_CONTROL"])

    def _post(self, path, body):
        conn = http.client.HTTPConnection(self._control.hostname, self._control.port, timeout=10)
        try:
            conn.request("POST", path, json.dumps(body), {"Content-Type": "application/json"})
            response = conn.getresponse()
            payload = json.loads(response.read())
        finally:
            conn.close()
        if response.status != 200:
            raise RuntimeError("the stand-in refused %s: %s" % (path, payload))
        return payload

    def queue_script(self, page_id, script):
        """Queues a script for one page instance; returns the command id."""
        return self._post("/command", {"page": page_id, "script": script})["id"]

    def set_fault(self, fault):
        """What the service's listeners show from now on: None (all well), "down" (connections
        refused), or a certificate that must not be trusted ("expired", "wrong-host",
        "untrusted")."""
        self._post("/service", {"fault": fault})

    def wait_page(self, since=0, timeout=30.0, top=True, href=None, what=None):
        """The next harness page that reported its load after `since`."""

        def match(entry):
            r = entry["report"]
            return r.get("type") == "load" and r.get("top") == top and (href is None or r.get("href") == href)

        entry = self.reports.wait(match, since, timeout, what or "a page load (top=%s, href=%s)" % (top, href))
        return Page(self, entry["report"])


class Page:
    """One instance of a harness page (site/common/harness.js) loaded somewhere."""

    def __init__(self, standin, load_report):
        self.standin = standin
        self.load = load_report
        self.id = load_report["page"]
        self.href = load_report["href"]

    def run(self, script, timeout=15.0):
        """Runs `script` as the body of an async function in the page; returns its value."""
        mark = self.standin.reports.mark()
        command = self.standin.queue_script(self.id, script)
        result = self.standin.reports.wait_report(
            since=mark, timeout=timeout, what="the result of command %d in page %s" % (command, self.href),
            type="result", page=self.id, id=command,
        )
        if not result["ok"]:
            raise PageScriptError("script failed in %s: %s\n%s" % (self.href, result["error"], script))
        return result["value"]

    def reports(self, since=0, **fields):
        return self.standin.reports.reports(since, page=self.id, **fields)

    def wait_report(self, since=0, timeout=10.0, what=None, **fields):
        return self.standin.reports.wait_report(since, timeout, what, page=self.id, **fields)
