#!/usr/bin/python3
"""Writes the benchmark's stand-in of the mail service: a site folder for the
end-to-end stand-in (ZELTO_E2E_SITE) whose service host serves, at "/", an
inbox of realistic weight, in one of two weights of client:

  service/index.html   the application shell: header, folders, toolbar, an
                       empty reading pane
  service/inbox.css    the style sheet of a web mail client
  service/inbox.js     a bundle: the 200 messages of the inbox as data, the
                       code that draws them, the code that reads a message,
                       switches folders and writes one, and the code of
                       features a mail client carries but does not run at
                       start-up

The light client (what service/ holds when written) is about 300 KB in all;
the heavy one carries about 2 MB of script and styles, as the large web mail
clients ship: more feature code, parsed but not run, and more CSS. Both are
kept in variants/NAME/ (not served), and bench/bench.py copies the one to
measure into service/.

common/api/ is the mail both clients fetch once the inbox is up: each
folder's 200 rows (api/folder/NAME.json) and the messages of the first rows
of every folder (api/message/ID.json: headers and a few KB of HTML body).
A start never touches it; the scripted day of bench/day.py does.

The script is deferred, so the 200 rows are in the document before `load`.
A small inline script reports to the stand-in (POST /__report), with the
page's own clock (Date.now(), milliseconds since the epoch, the same clock as
the benchmark's):

  {"type": "bench-load",  "t": ..., "rows": 200, "navigation": {...}}
  {"type": "bench-frame", "t": ...}   the first animation frame after load
  {"type": "bench-mailto", "t": ..., "url": "mailto:..."}  window.zeltoMailto
  {"type": "bench-visibility", "changes": [...]}  sent when the page is
                                      visible again after being hidden
  {"type": "bench-day-start", "t": ...}, {"type": "bench-day-end", ...}
                                      the scripted day, when /day.json exists

After the first frame it asks for /day.json: a plan there (bench/day.py)
turns the start into a scripted day; a 404 means an ordinary start.

Everything is generated from a fixed seed: every run serves the same bytes.
Usage: bench/inbox.py SITE_DIR
"""

import json
import os
import random
import shutil
import sys

MESSAGES = 200
SEED = 20240601
# The two clients and the size of their style sheet and bundle (bytes, about).
VARIANTS = {"light": {"css": 75_000, "js": 150_000}, "heavy": {"css": 450_000, "js": 1_500_000}}
# Of each folder, the messages of this many first rows can be opened (api/message/ID.json).
OPENABLE = 60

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
NOW = 1_717_200_000_000


def folder_key(folder):
    """The folder's name in addresses: "#sent", /api/folder/sent.json."""
    return folder.lower()


def message_id(folder_index, row):
    return "m%05d" % (90000 - 1000 * folder_index - row)


def sentence(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).capitalize()


def person(rng):
    name = "%s %s" % (rng.choice(FIRST), rng.choice(LAST))
    return {"name": name, "address": name.lower().replace(" ", ".") + "@example.org"}


def messages(rng, folder_index=0):
    """The rows of a folder, newest first."""
    out = []
    for i in range(MESSAGES):
        out.append(
            {
                "id": message_id(folder_index, i),
                "from": person(rng),
                "subject": sentence(rng, 3, 9),
                "snippet": sentence(rng, 18, 30) + ".",
                "time": NOW - i * rng.randint(600_000, 5_400_000),
                "unread": rng.random() < 0.3,
                "starred": rng.random() < 0.1,
                "attachments": rng.randint(0, 3) if rng.random() < 0.2 else 0,
                "labels": rng.sample(LABELS, rng.randint(0, 2)),
                "thread": rng.randint(1, 6),
            }
        )
    return out


def paragraph(rng, low, high):
    return "<p>%s</p>" % " ".join(sentence(rng, 6, 16) + "." for _ in range(rng.randint(low, high)))


def message_body(rng, summary, recipient):
    """HTML mail as clients send it: inline styles, paragraphs, now and then a list, a table,
    a link, a signature and the quoted message it answers."""
    sender = summary["from"]["name"]
    parts = ['<div dir="ltr" style="font-family:Arial,Helvetica,sans-serif;font-size:14px;line-height:1.5;color:#222">',
             "<p>Hi %s,</p>" % recipient["name"].split()[0]]
    parts += [paragraph(rng, 3, 6) for _ in range(rng.randint(3, 7))]
    if rng.random() < 0.35:
        parts.append("<ul>%s</ul>" % "".join("<li>%s</li>" % sentence(rng, 4, 10) for _ in range(rng.randint(3, 6))))
    if rng.random() < 0.25:
        rows = "".join(
            '<tr><td style="padding:4px 8px;border-bottom:1px solid #eee">%s</td>'
            '<td style="padding:4px 8px;border-bottom:1px solid #eee;text-align:right">%d</td>'
            '<td style="padding:4px 8px;border-bottom:1px solid #eee;text-align:right">%d.%02d</td></tr>'
            % (sentence(rng, 2, 4), rng.randint(1, 9), rng.randint(1, 900), rng.randint(0, 99))
            for _ in range(rng.randint(3, 8))
        )
        parts.append('<table cellpadding="0" cellspacing="0" style="border-collapse:collapse;margin:12px 0">'
                     "<thead><tr><th>Item</th><th>Qty</th><th>Amount</th></tr></thead><tbody>%s</tbody></table>" % rows)
    if rng.random() < 0.5:
        parts.append('<p>The %s is here: <a href="https://files.example/d/%08x" target="_blank">%s</a></p>'
                     % (rng.choice(WORDS), rng.randrange(1 << 32), sentence(rng, 2, 4)))
    parts.append(paragraph(rng, 1, 2))
    parts.append('<p>Best,<br>%s</p><div style="color:#777;font-size:12px">-- <br>%s<br>%s, Example Corp.<br>'
                 '<a href="mailto:%s">%s</a></div>'
                 % (sender.split()[0], sender, sentence(rng, 1, 3), summary["from"]["address"], summary["from"]["address"]))
    if rng.random() < 0.45:
        parts.append('<blockquote style="margin:12px 0 0 .8ex;border-left:1px solid #ccc;padding-left:1ex">'
                     "<p>On %s, %s &lt;%s&gt; wrote:</p>%s</blockquote>"
                     % ("Mon, 3 Jun 2024 at 09:%02d" % rng.randint(0, 59), recipient["name"], recipient["address"],
                        "".join(paragraph(rng, 2, 4) for _ in range(rng.randint(2, 4)))))
    parts.append("</div>")
    return "".join(parts)


def message(rng, folder, summary):
    recipient = {"name": "Ada Lovelace", "address": "ada.lovelace@example.org"}
    return {
        "id": summary["id"],
        "folder": folder_key(folder),
        "from": summary["from"],
        "to": [recipient] + [person(rng) for _ in range(rng.randint(0, 3))],
        "cc": [person(rng) for _ in range(rng.randint(0, 2))],
        "time": summary["time"],
        "subject": summary["subject"],
        "labels": summary["labels"],
        "attachments": [
            {"name": "%s.%s" % (rng.choice(WORDS), rng.choice(["pdf", "xlsx", "jpg", "docx"])), "size": rng.randint(20_000, 4_000_000)}
            for _ in range(summary["attachments"])
        ],
        "html": message_body(rng, summary, recipient),
    }


def mail(inbox):
    """What the api serves: {path: JSON} for every folder's rows and every openable message."""
    files = {}
    for index, folder in enumerate(FOLDERS):
        rng = random.Random(SEED + 1 + index)
        rows = inbox if index == 0 else messages(rng, index)
        files["folder/%s.json" % folder_key(folder)] = {"folder": folder_key(folder), "messages": rows}
        for summary in rows[:OPENABLE]:
            files["message/%s.json" % summary["id"]] = message(rng, folder, summary)
    return files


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
  // Kept, and sent only once the page is visible again: a report is work of its
  // own that would land inside the hidden stretch being measured.
  const visibility = [];
  document.addEventListener("visibilitychange", () => {
    visibility.push({t: Date.now(), state: document.visibilityState});
    if (document.visibilityState === "visible") report("bench-visibility", {changes: visibility.splice(0)});
  });
  const pause = (ms) => new Promise((done) => setTimeout(done, Math.max(0, ms)));
  // A scripted day: each step at its time from the start; a step that comes due
  // while the one before still runs follows at once, and the delay is kept.
  async function day(plan) {
    const start = Date.now() + plan.startAfterMs;
    await pause(start - Date.now());
    report("bench-day-start", {t: start, steps: plan.steps.length});
    const client = window.zeltoClient;
    const done = {open: 0, folder: 0, compose: 0, mailto: 0, typed: 0, left: 0, fallbacks: 0, lateMs: 0, errors: []};
    for (const step of plan.steps) {
      const wait = start + step.at - Date.now();
      if (wait > 0) await pause(wait);
      else done.lateMs = Math.max(done.lateMs, -wait);
      try {
        if (step.do === "open") await client.openMessage(step.id);
        else if (step.do === "folder") await client.openFolder(step.folder);
        else if (step.do === "compose") {
          const written = await client.writeAndDiscard(step.text, plan.typeEveryMs);
          done.typed += written.typed;
          done.left += written.left;
          done.fallbacks += written.fallbacks;
        } else if (step.do === "mailto") window.zeltoMailto(step.url);
        else throw new Error("unknown step");
        done[step.do]++;
      } catch (error) {
        if (done.errors.length < 20) done.errors.push(step.do + ": " + error.message);
      }
    }
    report("bench-day-end", {t: Date.now(), ...done});
  }
  addEventListener("load", () => {
    const t = Date.now();
    requestAnimationFrame(() => {
      const frame = Date.now();
      const [nav] = performance.getEntriesByType("navigation");
      report("bench-load", {t, rows: document.querySelectorAll(".row").length,
                            width: innerWidth, height: innerHeight, userAgent: navigator.userAgent,
                            timeOrigin: performance.timeOrigin, navigation: nav ? nav.toJSON() : null});
      report("bench-frame", {t: frame});
      fetch("/day.json", {cache: "no-store"}).then((r) => (r.ok ? r.json() : null))
        .then((plan) => plan && day(plan)).catch(() => {});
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
<ol class="list" id="list" aria-label="Messages"></ol>
<section class="reading" id="reading" aria-label="Message" hidden></section></main>
</div>
%s
</body>
</html>
""" % (folders, labels, tools, templates)


def css(rng, size):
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
        ".row.open{background:#c2dbff}.reading{position:fixed;top:64px;right:16px;bottom:16px;width:min(58%,960px);overflow:auto;background:#fff;border-radius:16px;box-shadow:0 1px 3px rgba(60,64,67,.3),0 4px 8px 3px rgba(60,64,67,.15);padding:16px 24px}",
        ".message h1{font-size:22px;font-weight:400;margin:8px 0 16px}.message .meta{display:flex;gap:8px;align-items:baseline}.message .meta time{margin-left:auto;color:var(--muted);font-size:12px}",
        ".message .recipients{color:var(--muted);font-size:12px;margin-bottom:16px}.message .body{overflow-wrap:anywhere}.message .files{display:flex;flex-wrap:wrap;gap:8px;margin-top:16px}",
        ".message .file{border:1px solid var(--line);border-radius:8px;padding:8px 12px;font-size:12px}",
        ".composer{position:fixed;inset:auto 24px 0 auto;width:560px;height:520px;margin:0;padding:0;border:0;border-radius:8px 8px 0 0;box-shadow:0 8px 10px 1px rgba(0,0,0,.14),0 3px 14px 2px rgba(0,0,0,.12)}",
        ".composer form{display:flex;flex-direction:column;height:100%}.composer header{display:flex;justify-content:space-between;align-items:center;height:40px;padding:0 16px;background:#f2f6fc;font-weight:500}",
        ".composer input{border:0;border-bottom:1px solid var(--line);height:36px;padding:0 16px;font:inherit}.composer .editor{flex:1;overflow:auto;padding:12px 16px;outline:none}",
        ".composer footer{display:flex;align-items:center;gap:4px;padding:8px 16px}.composer .send{height:36px;padding:0 24px;border:0;border-radius:18px;background:var(--accent);color:#fff}",
        ".composer::backdrop{background:rgba(0,0,0,.2)}",
    ]
    # The long tail of a client's style sheet: components, states and themes.
    components = ["card", "chip", "menu", "popup", "banner", "toast", "tab", "pane", "editor", "picker", "avatar", "badge"]
    states = ["hover", "focus-visible", "active", "disabled", "selected", "expanded"]
    i = 0
    while sum(len(r) for r in rules) < size:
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


def js(rng, data, size):
    draw = r"""
"use strict";
(() => {
  const MESSAGES = __MESSAGES__;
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

  // What the client does once it is up: folders, reading, writing. The
  // benchmark's scripted day drives it through window.zeltoClient.
  const api = async (path) => {
    const response = await fetch(path, {cache: "no-store"});
    if (!response.ok) throw new Error(path + " " + response.status);
    return response.json();
  };
  const reading = document.getElementById("reading");
  const range = document.querySelector(".range");
  const stamp = new Intl.DateTimeFormat("en", {dateStyle: "medium", timeStyle: "short"});
  const size = (n) => (n >= 1048576 ? (n / 1048576).toFixed(1) + " MB" : Math.ceil(n / 1024) + " KB");
  const named = (p) => `<span class="person" title="${escape(p.address)}">${escape(p.name)}</span>`;

  function closeMessage() {
    reading.hidden = true;
    reading.replaceChildren();
  }

  async function openFolder(folder) {
    const data = await api(`/api/folder/${encodeURIComponent(folder)}.json`);
    closeMessage();
    const fresh = document.createDocumentFragment();
    for (const m of data.messages) fresh.appendChild(row(m));
    list.replaceChildren(fresh);
    list.parentElement.scrollTop = 0;
    for (const item of document.querySelectorAll(".folder"))
      item.classList.toggle("active", item.querySelector("a").getAttribute("href") === "#" + folder);
    range.textContent = `1\u2013${data.messages.length}`;
    const unread = data.messages.filter((m) => m.unread).length;
    const name = folder.charAt(0).toUpperCase() + folder.slice(1);
    document.title = `${name}${unread ? ` (${unread})` : ""} \u2013 Zelto`;
    return data.messages.length;
  }

  function messageView(m) {
    const article = document.createElement("article");
    article.className = "message";
    article.dataset.id = m.id;
    const files = m.attachments.map((a) => `<a class="file" href="#">${escape(a.name)} <small>${size(a.size)}</small></a>`).join("");
    article.innerHTML =
      `<header><h1>${escape(m.subject)}</h1>` +
      `${m.labels.map((l) => `<span class="chip">${escape(l)}</span>`).join("")}` +
      `<div class="meta">${named(m.from)} <span class="address">&lt;${escape(m.from.address)}&gt;</span>` +
      `<time datetime="${new Date(m.time).toISOString()}">${stamp.format(new Date(m.time))}</time></div>` +
      `<div class="recipients">to ${m.to.map(named).join(", ")}${m.cc.length ? `, cc ${m.cc.map(named).join(", ")}` : ""}</div>` +
      `</header><div class="body">${m.html}</div>${files ? `<div class="files">${files}</div>` : ""}`;
    return article;
  }

  async function openMessage(id) {
    const item = list.querySelector(`.row[data-id="${CSS.escape(id)}"]`);
    if (!item) throw new Error("no row " + id + " in the list");
    for (const open of list.querySelectorAll(".row.open")) open.classList.remove("open");
    item.classList.add("open");
    item.classList.remove("unread");
    const m = await api(`/api/message/${encodeURIComponent(id)}.json`);
    reading.replaceChildren(messageView(m));
    reading.hidden = false;
    reading.scrollTop = 0;
    return m.html.length;
  }

  const TOOLS = ["Bold", "Italic", "Underline", "Text colour", "Numbered list", "Bulleted list", "Indent", "Link", "Attach", "Emoji"]
    .map((t) => `<button class="tool" type="button" title="${t}" data-command="${t.toLowerCase()}"></button>`).join("");

  function openComposer() {
    const dialog = document.createElement("dialog");
    dialog.className = "composer";
    dialog.innerHTML =
      `<form method="dialog"><header><span>New message</span><button value="close" aria-label="Close">\u00d7</button></header>` +
      `<input name="to" placeholder="To" autocomplete="off"><input name="subject" placeholder="Subject">` +
      `<div class="editor" contenteditable="true" role="textbox" aria-multiline="true" aria-label="Message body"></div>` +
      `<footer><button class="send" value="send">Send</button>${TOOLS}<button value="discard" aria-label="Discard">\u{1F5D1}</button></footer></form>`;
    document.body.appendChild(dialog);
    dialog.showModal();
    return dialog;
  }

  const later = (ms) => new Promise((done) => setTimeout(done, ms));

  // Types `text` into a new composer one character at a time, as keys would
  // come, then deletes it all and discards the draft.
  async function writeAndDiscard(text, everyMs) {
    const dialog = openComposer();
    const editor = dialog.querySelector(".editor");
    editor.focus();
    const selection = getSelection();
    const caretAtEnd = () => {
      selection.selectAllChildren(editor);
      selection.collapseToEnd();
    };
    caretAtEnd();
    let fallbacks = 0;
    for (const character of text) {
      await later(everyMs);
      if (!editor.contains(selection.anchorNode)) caretAtEnd();
      if (!document.execCommand("insertText", false, character)) {
        fallbacks++;
        editor.append(character);
      }
    }
    const typed = editor.textContent.length;
    selection.selectAllChildren(editor);
    if (!document.execCommand("delete")) editor.replaceChildren();
    const left = editor.textContent.length;
    dialog.close();
    dialog.remove();
    return {typed, left, fallbacks};
  }

  window.zeltoClient = Object.freeze({openFolder, openMessage, writeAndDiscard});
})();
""".replace("__MESSAGES__", json.dumps(data, separators=(",", ":")))
    # Code for the rest of the client (compose, search, settings ...): parsed at start-up, run later.
    modules = []
    n = 0
    while len(draw) + sum(len(m) for m in modules) < size:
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


def client(variant):
    """index.html, inbox.css and inbox.js of a client: {name: text}."""
    sizes = VARIANTS[variant]
    rng = random.Random(SEED)
    data = messages(rng)
    return {"index.html": html(rng), "inbox.css": css(rng, sizes["css"]), "inbox.js": js(rng, data, sizes["js"])}


def write(path, body):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(body)


def serve(site, variant):
    """Makes the service host serve `variant`: its files copied over service/'s."""
    source = os.path.join(site, "variants", variant)
    service = os.path.join(site, "service")
    os.makedirs(service, exist_ok=True)
    for name in os.listdir(source):
        # A new file renamed over the old one: the stand-in never reads half of one.
        shutil.copyfile(os.path.join(source, name), os.path.join(service, name + ".new"))
        os.replace(os.path.join(service, name + ".new"), os.path.join(service, name))


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    site = argv[1]
    for variant in VARIANTS:
        total = 0
        for name, text in client(variant).items():
            body = text.encode("utf-8")
            total += len(body)
            write(os.path.join(site, "variants", variant, name), body)
        print("inbox: %s client, %d bytes" % (variant, total))
    total = 0
    for path, data in mail(messages(random.Random(SEED))).items():
        body = json.dumps(data, separators=(",", ":")).encode("utf-8")
        total += len(body)
        write(os.path.join(site, "common", "api", path), body)
    print("inbox: mail for the day, %d bytes" % total)
    serve(site, "light")


if __name__ == "__main__":
    main(sys.argv)
