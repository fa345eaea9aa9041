"""The X display of the sandbox: finding the application's window, reading
and changing it, and input through XTEST (xdotool).

On the bare desktop there is no window manager: top-level windows are
children of the root window, and what a window manager would do (closing
through WM_DELETE_WINDOW, resizing) is done here directly. On the "wm"
desktop openbox manages them: each sits in a frame of its own, and the
window manager's view (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW, WM_STATE,
_NET_WM_STATE) is what a user sees.
"""

import subprocess

from Xlib import X, Xatom, display, protocol

from .waiting import wait_for


class Screen:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def _root_windows(self, name):
        prop = self.root.get_full_property(self.atom(name), Xatom.WINDOW)
        return None if prop is None else [int(w) for w in prop.value]

    def has_window_manager(self):
        return self._root_windows("_NET_SUPPORTING_WM_CHECK") is not None

    def toplevels(self):
        """Application windows: the window manager's clients, or the root's children without one."""
        managed = self._root_windows("_NET_CLIENT_LIST")
        if managed is not None:
            return [Window(self, self.display.create_resource_object("window", w)) for w in managed]
        return [Window(self, w) for w in self.root.query_tree().children]

    def active_window(self):
        """_NET_ACTIVE_WINDOW: the window that the window manager gave the focus (None: none)."""
        active = self._root_windows("_NET_ACTIVE_WINDOW")
        return active[0] if active and active[0] else None

    def stacking(self):
        """The window manager's clients, bottom to top (_NET_CLIENT_LIST_STACKING)."""
        return self._root_windows("_NET_CLIENT_LIST_STACKING") or []

    def monitors(self):
        """RandR monitors: a list of dicts with x, y, width, height and primary."""
        reply = self.root.xrandr_get_monitors()
        return [{"x": m["x"], "y": m["y"], "width": m["width_in_pixels"], "height": m["height_in_pixels"],
                 "primary": bool(m["primary"])} for m in reply.monitors]

    def windows_of(self, pid):
        """Mapped top-level windows whose _NET_WM_PID is pid."""
        return [w for w in self.toplevels() if w.pid() == pid and w.is_viewable()]

    def wait_window(self, pid, timeout=30.0):
        def the_window():
            found = self.windows_of(pid)
            return found[0] if len(found) == 1 else None

        return wait_for(
            the_window, timeout, what="one mapped window of process %d" % pid,
            describe=lambda: "windows: %s" % [w.describe() for w in self.toplevels()],
        )


class Window:
    def __init__(self, screen, xwindow):
        self.screen = screen
        self.x = xwindow
        self.id = xwindow.id

    def _property(self, name, kind=X.AnyPropertyType):
        try:
            prop = self.x.get_full_property(self.screen.atom(name), kind)
        except Exception:  # the window went away meanwhile
            return None
        return prop.value if prop is not None else None

    def pid(self):
        value = self._property("_NET_WM_PID", Xatom.CARDINAL)
        return int(value[0]) if value is not None and len(value) else None

    def is_viewable(self):
        try:
            return self.x.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def title(self):
        value = self._property("_NET_WM_NAME", self.screen.atom("UTF8_STRING"))
        if value is None:
            return None
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def wm_class(self):
        value = self._property("WM_CLASS", Xatom.STRING)
        if value is None:
            return None
        text = value.decode("latin-1") if isinstance(value, bytes) else str(value)
        return tuple(text.rstrip("\0").split("\0"))

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        g = self.x.get_geometry()
        origin = self.x.translate_coords(self.screen.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def describe(self):
        try:
            return "0x%x pid=%s viewable=%s title=%r geometry=%s" % (
                self.id, self.pid(), self.is_viewable(), self.title(), self.geometry(),
            )
        except Exception as e:
            return "0x%x (%s)" % (self.id, e)

    def frame_geometry(self):
        """(x, y, width, height) of what surrounds the window on the screen: the window manager's
        frame (title bar and borders), or the window itself without one."""
        node = self.x
        while True:
            tree = node.query_tree()
            if tree.parent == self.screen.root or tree.parent == 0:
                break
            node = tree.parent
        g = node.get_geometry()
        return (g.x, g.y, g.width + 2 * g.border_width, g.height + 2 * g.border_width)

    def wm_state(self):
        """ICCCM WM_STATE as the window manager set it: "normal", "iconic", "withdrawn" or None."""
        value = self._property("WM_STATE")
        if value is None or not len(value):
            return None
        return {0: "withdrawn", 1: "normal", 3: "iconic"}.get(int(value[0]), str(value[0]))

    def net_wm_state(self):
        """_NET_WM_STATE as atom names without the prefix: {"HIDDEN", "FULLSCREEN", ...}."""
        value = self._property("_NET_WM_STATE", Xatom.ATOM)
        names = [self.screen.display.get_atom_name(a) for a in (value if value is not None else [])]
        return {n[len("_NET_WM_STATE_"):] for n in names if n.startswith("_NET_WM_STATE_")}

    def activate(self):
        """What a task bar does when its entry is clicked: _NET_ACTIVE_WINDOW as a pager."""
        xdotool("windowactivate", "--sync", str(self.id))

    def normal_hints(self):
        """WM_NORMAL_HINTS (min_width, min_height, max_width, ...)."""
        return self.x.get_wm_normal_hints()

    def pixel(self, x, y):
        """The (red, green, blue) shown at (x, y) of the window, as on the screen."""
        left, top = self.geometry()[:2]
        image = self.screen.root.get_image(left + x, top + y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        blue, green, red = image.data[:3]  # 24-bit TrueColor, little-endian BGRX
        return (red, green, blue)

    def region(self, x, y, width, height):
        """The (red, green, blue) of each pixel in a rectangle of the window, as on the screen: a
        list of rows, from the top."""
        left, top = self.geometry()[:2]
        image = self.screen.root.get_image(left + x, top + y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data  # 24-bit TrueColor, little-endian BGRX
        return [[(data[i + 2], data[i + 1], data[i]) for i in range(row * width * 4, (row + 1) * width * 4, 4)]
                for row in range(height)]

    def count_colour(self, rgb):
        """How many pixels of the window show exactly this (red, green, blue) on the screen."""
        left, top, width, height = self.geometry()
        image = self.screen.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        wanted = bytes((rgb[2], rgb[1], rgb[0]))  # 24-bit TrueColor, little-endian BGRX
        data = image.data
        return sum(1 for i in range(0, len(data), 4) if data[i:i + 3] == wanted)

    def icon(self):
        """_NET_WM_ICON: a list of (width, height, [ARGB pixel, ...]), as the window set it."""
        prop = self.x.get_full_property(self.screen.atom("_NET_WM_ICON"), Xatom.CARDINAL)
        values = list(prop.value) if prop is not None else []
        icons = []
        while len(values) >= 2:
            width, height = values[0], values[1]
            icons.append((width, height, values[2:2 + width * height]))
            values = values[2 + width * height:]
        return icons

    def resize(self, width, height):
        self.x.configure(width=width, height=height)
        self.screen.display.sync()

    def request_close(self):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        protocols = self.screen.atom("WM_PROTOCOLS")
        delete = self.screen.atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=self.x, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])
        )
        self.x.send_event(event, event_mask=X.NoEventMask)
        self.screen.display.sync()

    def focus(self):
        xdotool("windowfocus", "--sync", str(self.id))

    def keys(self, *keys):
        """Types key combinations (xdotool names, e.g. "ctrl+q") into the focused window."""
        self.focus()
        xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, button=1):
        """Clicks at (x, y) relative to the window's top-left corner."""
        # "mousemove --sync" to where the pointer already is waits 15 s for a
        # move that never comes: step beside the spot first.
        xdotool("mousemove", "--window", str(self.id), str(x + 1), str(y))
        xdotool("mousemove", "--window", str(self.id), "--sync", str(x), str(y))
        xdotool("click", str(button))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=30, capture_output=True)


def screenshot(path):
    """Saves the whole X screen as a PNG."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True, timeout=30)
    # /usr/bin/convert is ImageMagick's; another "convert" may come first on PATH.
    subprocess.run(["/usr/bin/convert", "xwd:-", "png:" + path], input=xwd.stdout, check=True, timeout=60)
    return path
