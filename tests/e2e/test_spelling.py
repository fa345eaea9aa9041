"""Spell checking in the page's editors, in the user's languages: what a test
can see of it is the engine's mark, a red wavy line under each word that no
dictionary in use knows. Text goes into a contenteditable editor (as in a mail
composer) through the editing command that typing uses; each word's place on
the screen comes from the page, and the pixels under it from the X server.

The sandbox has the English (en_US) and German (de_DE) dictionaries. Without a
language of the user's (the sandbox's C locale), English checks; LANGUAGE
names the user's languages as a desktop session sets it."""

import time

import pytest

from zelto_e2e.actions import js
from zelto_e2e.app import Profile
from zelto_e2e.waiting import wait_for

EDITOR = """
const editor = document.createElement('div');
editor.id = 'editor';
editor.contentEditable = 'true';
editor.style.cssText = 'position:fixed;inset:0;padding:20px;font:40px/1.6 sans-serif;' +
  'background:white;color:black;outline:none;z-index:2147483647';
document.body.append(editor);
"""

# Types the text anew, as the user would: the engine checks words as they are written.
TYPE = """
const editor = document.getElementById('editor');
editor.focus();
document.execCommand('selectAll');
document.execCommand('insertText', false, %s);
"""

# Where each word of the editor is, in the page's coordinates.
WORD_BOXES = """
const text = document.getElementById('editor').firstChild;
const boxes = {};
for (const match of (text ? text.data : '').matchAll(/\\S+/g)) {
  const range = document.createRange();
  range.setStart(text, match.index);
  range.setEnd(text, match.index + match[0].length);
  const box = range.getBoundingClientRect();
  boxes[match[0]] = {left: box.left, right: box.right, bottom: box.bottom};
}
return {boxes, pageTop: outerHeight - innerHeight};
"""

TEXT = "Straße window wrold "


def is_marker_red(pixel):
    red, green, blue = pixel
    return red > 180 and green < 120 and blue < 120


def marked_words(page, window):
    """The words with the spelling mark under them: red pixels in a band at the bottom of the
    word's box (the text itself is black on white)."""
    found = page.run(WORD_BOXES)
    marked = set()
    for word, box in found["boxes"].items():
        left, width = int(box["left"]), int(box["right"] - box["left"])
        band = window.region(left, found["pageTop"] + int(box["bottom"]) - 6, width, 12)
        if sum(1 for row in band for pixel in row if is_marker_red(pixel)) > 20:
            marked.add(word)
    return marked


@pytest.mark.parametrize("language, marked", [
    (None, {"Straße", "wrold"}),
    ("de_DE", {"window", "wrold"}),
    ("de:en_US", {"wrold"}),
], ids=["no language of the user's: English", "German", "German and English"])
def test_words_no_dictionary_of_the_users_languages_knows_are_marked(zelto, screen, language, marked):
    env = {"LANGUAGE": language} if language else {}
    app = zelto.start(profile=Profile.fresh("spelling-%s" % (language or "none").replace(":", "-")), env=env)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    page.run(EDITOR)
    # The marks come with the next paint after the engine has checked the words. The dictionaries
    # load once the first page is shown: what was typed before then is typed again.
    page.run(TYPE % js(TEXT))
    typed = {"at": time.monotonic()}

    def marks():
        found = marked_words(page, window)
        if marked <= found:
            return found
        if time.monotonic() - typed["at"] > 1:
            page.run(TYPE % js(TEXT))
            typed["at"] = time.monotonic()
        return None

    found = wait_for(marks, 10, what="marks under %s" % sorted(marked), describe=lambda: marked_words(page, window))
    assert found == marked
