"""Keys that the window acts on only when the page leaves them alone: Ctrl+Z and
Shift+Ctrl+Z undo and redo in the page's text fields, Ctrl+P opens the print
dialog. Each is tried with a page that handles the key itself too, which must
then be the only one to act."""

import types

import pytest

from zelto_e2e.actions import js
from zelto_e2e.app import Profile
from zelto_e2e.waiting import wait_for

EDITOR = """
const t = document.createElement('textarea');
t.id = 'editor';
t.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;z-index:2147483647';
document.body.append(t);
t.focus();
window.zeltoKeys = [];
window.zeltoPrevent = new Set();
document.addEventListener('keydown', e => {
  if (!e.ctrlKey || ['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) return;
  const name = (e.shiftKey ? 'shift+' : '') + 'ctrl+' + e.key.toLowerCase();
  window.zeltoKeys.push(name);
  if (window.zeltoPrevent.has(name)) e.preventDefault();
}, true);
"""


@pytest.fixture(scope="module")
def run(zelto_for_module, screen):
    app = zelto_for_module.start(profile=Profile.fresh("page-shortcuts"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    page.run(EDITOR)
    return types.SimpleNamespace(app=app, page=page, window=window)


def text(run):
    return run.page.run("return document.getElementById('editor').value;")


def start_editing(run, prevent=()):
    run.page.run(
        "const t = document.getElementById('editor'); t.value = ''; t.focus();"
        "window.zeltoKeys = []; window.zeltoPrevent = new Set(%s);" % js(list(prevent))
    )
    run.window.keys("a", "b", "c")
    wait_for(lambda: text(run) == "abc", 10, what="the typed text in the editor")


def keys_seen(run):
    return run.page.run("return window.zeltoKeys;")


def test_undo_and_redo_act_on_the_text_the_page_leaves_them_for(run):
    start_editing(run)
    run.window.keys("ctrl+z")
    wait_for(lambda: text(run) == "", 10, what="the typing undone")
    run.window.keys("shift+ctrl+z")
    wait_for(lambda: text(run) == "abc", 10, what="the typing redone")
    # The page saw both keys first.
    assert keys_seen(run) == ["ctrl+z", "shift+ctrl+z"]


def test_a_page_that_handles_undo_itself_is_the_only_one_to_act(run):
    start_editing(run, prevent=["ctrl+z"])
    run.window.keys("ctrl+z")
    wait_for(lambda: keys_seen(run) == ["ctrl+z"], 10, what="the page's keydown")
    # Anything the window did would have happened by the time a script runs after the key.
    run.page.run("await new Promise(r => setTimeout(r, 300));")
    assert text(run) == "abc"


def print_dialogs(run, screen):
    return [w for w in screen.windows_of(run.app.pid) if w.id != run.window.id]


def test_ctrl_p_opens_the_print_dialog_unless_the_page_handles_it(run, screen):
    start_editing(run, prevent=["ctrl+p"])
    run.window.keys("ctrl+p")
    wait_for(lambda: "ctrl+p" in keys_seen(run), 10, what="the page's keydown")
    run.page.run("await new Promise(r => setTimeout(r, 500));")
    assert print_dialogs(run, screen) == []

    start_editing(run)
    run.window.keys("ctrl+p")
    dialog = wait_for(lambda: (print_dialogs(run, screen) or [None])[0], 20, what="a print dialog")
    assert "print" in dialog.title().lower()
    # Its Cancel button. (Escape also closes it, but WebKit then destroys the dialog a second
    # time and GTK logs a critical for it: WebKitGTK 2.50's, and window.print()'s alike.)
    dialog.keys("alt+c")
    wait_for(lambda: print_dialogs(run, screen) == [], 20, what="the print dialog closed")
    # The page runs again once the dialog is gone.
    assert keys_seen(run) == ["ctrl+p"]
