"""Putting an application's window out of sight on the sandbox's bare X display,
which has no window manager: covered by another window, or minimized the way a
window manager iconifies one. Both are context managers that undo what they did.
"""

from Xlib import X, Xatom

NORMAL_STATE, ICONIC_STATE = 1, 3  # ICCCM WM_STATE


class Covered:
    """A black window over the whole screen, on top of every other. Override-redirect,
    as a screen locker's or a full-screen overlay's: no window manager would place it."""

    def __init__(self, screen):
        self.screen = screen
        self.window = None

    def __enter__(self):
        default = self.screen.display.screen()
        width, height = self.screen.size()
        self.window = self.screen.root.create_window(
            0, 0, width, height, 0, default.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=default.black_pixel, override_redirect=True,
        )
        self.window.map()  # a newly mapped window goes on top of its siblings
        self.screen.display.sync()
        return self

    def still_on_top(self):
        children = self.screen.root.query_tree().children
        return bool(children) and children[-1].id == self.window.id

    def __exit__(self, *exc):
        self.window.destroy()
        self.screen.display.sync()


class Minimized:
    """What a window manager does to iconify a client (ICCCM 4.1.4, EWMH): WM_STATE set to
    IconicState, _NET_WM_STATE_HIDDEN added, the window unmapped. Undone in reverse on exit.
    Toolkits without a window manager to ask take the unmap with WM_STATE iconic as minimized."""

    def __init__(self, screen, windows):
        self.screen = screen
        self.windows = windows

    def _set_state(self, window, state, hidden):
        atom = self.screen.atom
        window.x.change_property(atom("WM_STATE"), atom("WM_STATE"), 32, [state, X.NONE])
        net_state = atom("_NET_WM_STATE")
        current = window.x.get_full_property(net_state, Xatom.ATOM)
        atoms = [a for a in (current.value if current is not None else []) if a != atom("_NET_WM_STATE_HIDDEN")]
        if hidden:
            atoms.append(atom("_NET_WM_STATE_HIDDEN"))
        window.x.change_property(net_state, Xatom.ATOM, 32, atoms)

    def __enter__(self):
        for window in self.windows:
            self._set_state(window, ICONIC_STATE, True)
            window.x.unmap()
        self.screen.display.sync()
        return self

    def still_hidden(self):
        return not any(window.is_viewable() for window in self.windows)

    def __exit__(self, *exc):
        for window in self.windows:
            self._set_state(window, NORMAL_STATE, False)
            window.x.map()
        self.screen.display.sync()
