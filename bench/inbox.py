#!/usr/bin/python3
"""Writes the benchmark's stand-in of the mail service: a site folder for the
end-to-end stand-in (ZELTO_E2E_SITE) whose service host serves, at "/", an
inbox of realistic weight.

  service/index.html   the application shell: header, folders, toolbar
  service/inbox.css    the style sheet of a web mail client
  service/inbox.js     a bundle: the 200 messages of the inbox as data, the
                       code that draws them and the code of features a mail
                       client carries but does not run at start-up

About 300 KB in all. The bundle is a deferred script, so the 200 rows are in
the document before `load`. A small inline script reports to the stand-in
(POST /__report), with the page's own clock (Date.now(), milliseconds since
the epoch, the same clock as the benchmark's):

  {"type": "bench-load",  "t": ..., "rows": 200, "navigation": {...}}
  {"type": "bench-frame", "t": ...}   the first animation frame after load
  {"type": "bench-mailto", "t": ..., "url": "mailto:..."}  window.zeltoMailto

Everything is generated from a fixed seed: every run serves the same bytes.
Usage: bench/inbox.py OUT_DIR
"""

import json
import os
import random
import sys

MESSAGES = 200
SEED = 20240601

FIRST = "Ada Alan Grace Linus Barbara Ken Dennis Margaret Edsger Donald Frances John Radia Tim Vint Niklaus".split()
LAST = "Lovelace Turing Hopper Torvalds Liskov Thompson Ritchie Hamilton Dijkstra Knuth Allen Backus Perlman Lee Cerf Wirth".split()
WORDS = (
    "quarterly report invoice meeting agenda draft review notes travel budget release plan update schedule "
    "design proposal contract summary feedback follow-up reminder photos dinner weekend project launch team "
    "offsite hiring candidate interview slides numbers forecast delivery order receipt shipping account "
    "password security newsletter digest conference ticket booking flight hotel itinerary"
).split()
FOLDERS = ["Inbox", "Starred", "Snoozed", "Sent", "Drafts", "Scheduled", "Archive", "Spam", "Trash"]
LABELS = ["work", "family", "finance", "travel", "receipts", "newsletters", "projects", "later"]


def sentence(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).capitalize()


def messages(rng):
    now = 1_717_200_000_000
    out = []
    for i in range(MESSAGES):
        name = "%s %s" % (rng.choice(FIRST), rng.choice(LAST))
        out.append(
            {
                "id": "m%05d" % (90000 - i),
                "from": {"name": name, "address": name.lower().replace(" ", ".") + "@example.org"},
                "subject": sentence(rng, 3, 9),
                "snippet": sentence(rng, 18, 30) + ".",
                "time": now - i * rng.randint(600_000, 5_400_000),
                "unread": rng.random() < 0.3,
                "starred": rng.random() < 0.1,
                "attachments": rng.randint(0, 3) if rng.random() < 0.2 else 0,
                "labels": rng.sample(LABELS, rng.randint(0, 2)),
                "thread": rng.randint(1, 6),
            }
        )
    return out


ICON = (
    '<svg class="icon" viewBox="0 0 24 24" aria-hidden="true"><path d="M%d %dh%dv%dH%dz'
    'M4 4h16v2H4zm0 14h16v2H4z" fill="currentColor"/></svg>'
)


def html(rng):
    folders = "".join(
        '<li class="folder%s"><a href="#%s">%s<span class="name">%s</span><span class="count">%s</span></a></li>'
        % (" active" if i == 0 else "", f.lower(), ICON % (i, i, 8, 8, 4), f, rng.randint(0, 40) or "")
        for i, f in enumerate(FOLDERS)
    )
    labels = "".join(
        '<li class="label label-%s"><a href="#label/%s"><i class="dot"></i>%s</a></li>' % (l, l, l.capitalize())
        for l in LABELS
    )
    tools = "".join(
        '<button class="tool" type="button" title="%s">%s</button>' % (t, ICON % (i, 2 * i, 6, 6, 3))
        for i, t in enumerate("Archive Report Delete Mark Snooze Move Label More Refresh Select".split())
    )
    # Templates the client clones for dialogs it opens later: markup a real client ships.
    templates = "".join(
        '<template id="tpl-%d"><section class="dialog"><h2>%s</h2>%s<footer>%s</footer></section></template>'
        % (
            i,
            sentence(rng, 2, 4),
            "".join('<p class="hint">%s</p><label>%s<input name="f%d-%d"></label>' % (sentence(rng, 8, 16), sentence(rng, 1, 3), i, j) for j in range(6)),
            tools,
        )
        for i in range(20)
    )
    return """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width">
<title>Inbox – Zelto</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="/inbox.css">
<script>
"use strict";
// Reports to the stand-in with the page's own clock; sent after the moment it
// describes, so the report's own trip is not part of what it measures.
(() => {
  const report = (type, fields) =>
    fetch("/__report", {method: "POST", headers: {"Content-Type": "application/json"},
                        body: JSON.stringify({type, ...fields})}).catch(() => {});
  window.zeltoMailto = (url) => report("bench-mailto", {t: Date.now(), url: String(url)});
  addEventListener("load", () => {
    const t = Date.now();
    requestAnimationFrame(() => {
      const frame = Date.now();
      const [nav] = performance.getEntriesByType("navigation");
      report("bench-load", {t, rows: document.querySelectorAll(".row").length,
                            width: innerWidth, height: innerHeight, userAgent: navigator.userAgent,
                            timeOrigin: performance.timeOrigin, navigation: nav ? nav.toJSON() : null});
      report("bench-frame", {t: frame});
    });
  });
})();
</script>
<script src="/inbox.js" defer></script>
</head>
<body>
<div id="app">
<header class="top"><div class="brand">Zelto</div><form class="search" role="search"><input type="search" placeholder="Search mail"></form>
<nav class="account"><button class="avatar" type="button">AL</button></nav></header>
<aside class="side"><button class="compose" type="button">Compose</button><ul class="folders">%s</ul><h3>Labels</h3><ul class="labels">%s</ul></aside>
<main class="content"><div class="toolbar">%s<span class="range">1–200</span></div>
<ol class="list" id="list" aria-label="Messages"></ol></main>
</div>
%s
</body>
</html>
""" % (folders, labels, tools, templates)


def css(rng):
    rules = [
        ":root{--bg:#f6f8fc;--fg:#1f1f1f;--accent:#0b57d0;--muted:#5f6368;--row:#fff;--unread:#f2f6fc;--line:#e0e3e7;font:14px/1.4 system-ui,sans-serif}",
        "html,body{margin:0;height:100%;background:var(--bg);color:var(--fg)}",
        "#app{display:grid;grid-template-columns:256px 1fr;grid-template-rows:64px 1fr;height:100vh}",
        ".top{grid-column:1/3;display:flex;align-items:center;gap:16px;padding:0 16px}",
        ".brand{font-size:22px;width:224px}.search{flex:1}.search input{width:100%;max-width:720px;height:44px;border:0;border-radius:22px;padding:0 20px;background:#e9eef6}",
        ".side{overflow:auto;padding:8px 0}.compose{margin:8px 16px 16px;height:56px;padding:0 24px;border:0;border-radius:16px;background:#c2e7ff;font-weight:500}",
        ".folders,.labels{list-style:none;margin:0;padding:0}.folder a,.label a{display:flex;align-items:center;gap:12px;height:32px;padding:0 12px 0 26px;border-radius:0 16px 16px 0;color:inherit;text-decoration:none}",
        ".folder.active a{background:#d3e3fd;font-weight:700}.count{margin-left:auto;font-size:12px}",
        ".content{background:#fff;border-radius:16px;margin:0 16px 16px 0;overflow:auto;display:flex;flex-direction:column}",
        ".toolbar{display:flex;align-items:center;gap:4px;height:48px;padding:0 16px;border-bottom:1px solid var(--line);position:sticky;top:0;background:#fff}",
        ".tool{width:36px;height:36px;border:0;border-radius:50%;background:none}.range{margin-left:auto;color:var(--muted)}",
        ".list{list-style:none;margin:0;padding:0}",
        ".row{display:grid;grid-template-columns:32px 32px 200px 1fr auto 80px;align-items:center;height:40px;padding:0 16px;border-bottom:1px solid var(--line);background:var(--row);cursor:pointer}",
        ".row.unread{background:var(--unread);font-weight:700}.row:hover{box-shadow:inset 1px 0 #dadce0,inset -1px 0 #dadce0,0 1px 2px rgba(60,64,67,.3)}",
        ".row .from,.row .text{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}.row .snippet{color:var(--muted);font-weight:400}",
        ".row .when{text-align:right;font-size:12px}.row .chip{font-size:11px;padding:0 6px;border-radius:4px;background:#e8eaed;margin-right:4px}",
        ".icon{width:20px;height:20px;vertical-align:middle}.dot{display:inline-block;width:10px;height:10px;border-radius:50%;background:var(--muted)}",
        ".dialog{position:fixed;inset:10% 20%;background:#fff;border-radius:8px;box-shadow:0 4px 24px rgba(0,0,0,.3);padding:24px}",
    ]
    # The long tail of a client's style sheet: components, states and themes.
    components = ["card", "chip", "menu", "popup", "banner", "toast", "tab", "pane", "editor", "picker", "avatar", "badge"]
    states = ["hover", "focus-visible", "active", "disabled", "selected", "expanded"]
    i = 0
    while sum(len(r) for r in rules) < 75_000:
        c = components[i % len(components)]
        s = states[(i // len(components)) % len(states)]
        rules.append(
            ".%s-%d{display:%s;margin:%dpx %dpx;padding:%dpx;border-radius:%dpx;color:#%06x;background:#%06x}"
            ".%s-%d:%s{outline:%dpx solid #%06x;transform:translateY(%dpx)}"
            ".theme-dark .%s-%d{color:#%06x;background:#%06x}"
            % (
                c, i, rng.choice(["flex", "block", "grid", "inline-flex"]), rng.randint(0, 24), rng.randint(0, 24),
                rng.randint(0, 16), rng.randint(0, 12), rng.randrange(1 << 24), rng.randrange(1 << 24),
                c, i, s, rng.randint(1, 3), rng.randrange(1 << 24), rng.randint(-2, 2),
                c, i, rng.randrange(1 << 24), rng.randrange(1 << 24),
            )
        )
        i += 1
    return "\n".join(rules) + "\n"


def js(rng, data):
    draw = r"""
"use strict";
(() => {
  const MESSAGES = %s;
  const escape = (s) => String(s).replace(/[&<>"']/g, (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;"})[c]);
  const format = new Intl.DateTimeFormat("en", {month: "short", day: "numeric"});
  const when = (t) => format.format(new Date(t));
  function row(m) {
    const li = document.createElement("li");
    li.className = "row" + (m.unread ? " unread" : "");
    li.dataset.id = m.id;
    li.innerHTML =
      `<input type="checkbox" aria-label="Select"><button class="star" aria-pressed="${m.starred}">${m.starred ? "\u2605" : "\u2606"}</button>` +
      `<span class="from">${escape(m.from.name)}${m.thread > 1 ? " " + m.thread : ""}</span>` +
      `<span class="text">${m.labels.map((l) => `<span class="chip">${escape(l)}</span>`).join("")}` +
      `${escape(m.subject)} <span class="snippet">\u2013 ${escape(m.snippet)}</span></span>` +
      `<span class="clip">${m.attachments ? "\u{1F4CE}" : ""}</span><span class="when">${when(m.time)}</span>`;
    return li;
  }
  const list = document.getElementById("list");
  const rows = document.createDocumentFragment();
  for (const m of MESSAGES) rows.appendChild(row(m));
  list.appendChild(rows);
  document.title = `Inbox (${MESSAGES.filter((m) => m.unread).length}) \u2013 Zelto`;
  list.addEventListener("click", (e) => {
    const r = e.target.closest(".row");
    if (r) r.classList.toggle("selected");
  });
})();
""" % json.dumps(data, separators=(",", ":"))
    # Code for the rest of the client (compose, search, settings ...): parsed at start-up, run later.
    modules = []
    n = 0
    while len(draw) + sum(len(m) for m in modules) < 150_000:
        name = "feature%d" % n
        body = []
        for f in range(6):
            key = rng.choice(WORDS).replace("-", "_")
            body.append(
                "  function %s_%d(state, input) {\n"
                "    const out = [];\n"
                "    for (let i = 0; i < input.length; i++) {\n"
                "      const v = input[i];\n"
                "      if (v && v.%s !== undefined) out.push({key: v.%s, value: String(v.%s).slice(0, %d), rank: (i * %d) %% %d});\n"
                "    }\n"
                "    state.%s = out.sort((a, b) => a.rank - b.rank || a.key.localeCompare(b.key));\n"
                "    return state.%s.length > %d ? \"%s\" : \"%s\";\n"
                "  }\n"
                % (
                    name, f, *(rng.choice(WORDS).replace("-", "_") for _ in range(3)), rng.randint(8, 80),
                    rng.randint(3, 97), rng.randint(5, 50), key, key, rng.randint(1, 9),
                    sentence(rng, 2, 5), sentence(rng, 2, 5),
                )
            )
        modules.append(
            "window.__zeltoModules = window.__zeltoModules || {};\n"
            "window.__zeltoModules.%s = (() => {\n%s  return {%s};\n})();\n"
            % (name, "".join(body), ", ".join("%s_%d" % (name, f) for f in range(6)))
        )
        n += 1
    return draw + "".join(modules)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    rng = random.Random(SEED)
    service = os.path.join(argv[1], "service")
    os.makedirs(service, exist_ok=True)
    data = messages(rng)
    files = {"index.html": html(rng), "inbox.css": css(rng), "inbox.js": js(rng, data)}
    total = 0
    for name, text in files.items():
        body = text.encode("utf-8")
        total += len(body)
        with open(os.path.join(service, name), "wb") as f:
            f.write(body)
    print("inbox: %d bytes in %s" % (total, service))


if __name__ == "__main__":
    main(sys.argv)
