"""The plan of a scripted day on the stand-in inbox (bench/inbox.py): what the
page does and when, the same for every browser.

500 messages opened one after another, 50 switches to another folder, 20
composers opened, typed into and discarded, and 200 mail links handed to the
page, in an order drawn from a fixed seed and spread evenly over the day
(a composer's typing time comes on top of its slot). A message is opened from
the folder shown at that moment, among the rows the stand-in has the message
for. Shortening the day keeps every count and shortens the pauses, and the
typing with them.

The page reads the plan from /day.json (bench/bench.py writes it there) and
times each step from its start, `startAfterMs` after `load`. A mail-link step
is the page calling window.zeltoMailto itself; for Zelto bench.py drops those
steps from the page's copy and hands the links over with real second
launches at the same moments.
"""

import random

import inbox

COUNTS = {"open": 500, "folder": 50, "compose": 20, "mailto": 200}
FULL_MINUTES = 30
SEED = 20240602
START_AFTER_MS = 5000
TYPE_EVERY_MS = 40  # between two characters typed, at full length
LEAST_TYPE_EVERY_MS = 5


def plan(minutes=FULL_MINUTES, seed=SEED):
    """{"minutes", "startAfterMs", "typeEveryMs", "steps": [{"at": ms from the start, "do": ..., ...}]}"""
    rng = random.Random(seed)
    kinds = [kind for kind, count in COUNTS.items() for _ in range(count)]
    rng.shuffle(kinds)
    type_every = max(LEAST_TYPE_EVERY_MS, round(TYPE_EVERY_MS * minutes / FULL_MINUTES))
    texts = [" ".join(inbox.sentence(rng, 6, 14) + "." for _ in range(rng.randint(2, 4))) for _ in range(COUNTS["compose"])]
    typing_ms = sum(len(text) * type_every for text in texts)
    gap = max(0.0, (minutes * 60_000 - typing_ms) / len(kinds))

    steps, at, folder, composed, linked = [], 0.0, inbox.FOLDERS[0], 0, 0
    for kind in kinds:
        step = {"at": round(at), "do": kind}
        if kind == "open":
            step["id"] = inbox.message_id(inbox.FOLDERS.index(folder), rng.randrange(inbox.OPENABLE))
        elif kind == "folder":
            folder = rng.choice([f for f in inbox.FOLDERS if f != folder])
            step["folder"] = inbox.folder_key(folder)
        elif kind == "compose":
            step["text"] = texts[composed]
            at += len(texts[composed]) * type_every
            composed += 1
        else:
            linked += 1
            step["url"] = "mailto:%s?subject=Day%%20%d" % (inbox.person(rng)["address"], linked)
        steps.append(step)
        at += gap
    return {"minutes": minutes, "startAfterMs": START_AFTER_MS, "typeEveryMs": type_every, "steps": steps}


def page_plan(day, links_in_page):
    """The page's copy: without the mail-link steps when the links come from outside."""
    return dict(day, steps=[s for s in day["steps"] if links_in_page or s["do"] != "mailto"])


def mail_links(day):
    """The mail-link steps: (ms from the start, link)."""
    return [(s["at"], s["url"]) for s in day["steps"] if s["do"] == "mailto"]
