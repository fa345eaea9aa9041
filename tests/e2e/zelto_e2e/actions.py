"""What a user or a page does in a harness page: links, forms, frames, and
real clicks through X for what the engine allows only with a user gesture.
"""

import json


def js(value):
    """A Python value as a JavaScript literal."""
    return json.dumps(value)


def click_link(page, href, **attributes):
    """Adds <a href=...> with the given attributes (download="", target=...)
    to the page and clicks it from script (no user gesture)."""
    page.run(
        "const a = document.createElement('a');"
        "a.href = %s;"
        "for (const [k, v] of Object.entries(%s)) a.setAttribute(k, v);"
        "a.textContent = 'link'; document.body.append(a); a.click(); a.remove();"
        % (js(href), js(attributes))
    )


def submit_form(page, action, method="get", fields=None, target=None):
    """Adds a form with hidden fields and submits it from script."""
    page.run(
        "const f = document.createElement('form');"
        "f.action = %s; f.method = %s; if (%s) f.target = %s;"
        "for (const [k, v] of Object.entries(%s)) {"
        "  const i = document.createElement('input'); i.type = 'hidden'; i.name = k; i.value = v; f.append(i);"
        "}"
        "document.body.append(f); f.submit();"
        % (js(action), js(method), js(target is not None), js(target or ""), js(fields or {}))
    )


def add_frame(page, src, name=None):
    """Adds an <iframe src=...> (id = name) to the page."""
    page.run(
        "const f = document.createElement('iframe'); f.src = %s; if (%s) f.id = %s;"
        "document.body.append(f);" % (js(src), js(name is not None), js(name or ""))
    )


# -- real clicks ------------------------------------------------------------------
#
# A control that fills the viewport, above everything else, runs
# window.zeltoOnTap() when clicked and reports what it returned (or threw) as
# {"type": "tap", "tap": N, "ok": ..., "value": ...}. Popups and new-window
# requests need such a click: without a user gesture the engine drops them.

TAP_CONTROL = """
{
  let taps = 0;
  const b = document.createElement('button');
  b.id = 'zelto-tap';
  b.textContent = 'tap';
  b.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;margin:0;z-index:2147483647;opacity:0.4';
  b.addEventListener('click', () => {
    taps += 1;
    let fields;
    try {
      const value = window.zeltoOnTap();
      fields = { ok: true, value: value === undefined ? null : value };
    } catch (error) {
      fields = { ok: false, error: String(error) };
    }
    zeltoTest.report('tap', { tap: taps, ...fields });
  });
  document.body.append(b);
}
"""


class Tapper:
    """Real clicks into the page of `window` (an xwin.Window) through X."""

    def __init__(self, page, window):
        self.page = page
        self.window = window
        self.taps = 0
        page.run(TAP_CONTROL)

    def tap(self, on_tap_body, timeout=15.0):
        """Sets window.zeltoOnTap to a function with the body `on_tap_body`,
        clicks the middle of the window and returns the page's tap report."""
        self.page.run("window.zeltoOnTap = () => { %s };" % on_tap_body)
        mark = self.page.standin.reports.mark()
        self.taps += 1
        x, y, width, height = self.window.geometry()
        self.window.click(width // 2, height // 2)
        return self.page.wait_report(since=mark, timeout=timeout, what="tap %d" % self.taps, type="tap", tap=self.taps)

    def remove(self):
        """Takes the control away (a new Tapper puts it back, counting from 1 again)."""
        self.page.run("document.getElementById('zelto-tap').remove();")

