"""The session bus: the application's exported actions and menus (GtkApplication
publishes them as org.gtk.Actions and org.gtk.Menus under its object path)."""

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

CALL_TIMEOUT_MS = 10_000


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def _call(name, path, interface, method, parameters, reply_type, timeout_ms=CALL_TIMEOUT_MS):
    return bus().call_sync(
        name, path, interface, method, parameters,
        GLib.VariantType.new(reply_type) if reply_type else None,
        Gio.DBusCallFlags.NO_AUTO_START, timeout_ms, None,
    )


def name_has_owner(name):
    reply = _call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                  GLib.Variant("(s)", (name,)), "(b)")
    return reply.unpack()[0]


def name_owner_pid(name):
    reply = _call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")
    return reply.unpack()[0]


def object_path_of(app_id):
    return "/" + app_id.replace(".", "/").replace("-", "_")


def list_actions(app_id):
    reply = _call(app_id, object_path_of(app_id), "org.gtk.Actions", "List", None, "(as)")
    return sorted(reply.unpack()[0])


def activate_action(app_id, action, parameter=None, peer_may_exit=False):
    """Activates an exported action, as a menu or a remote instance does.

    With peer_may_exit, the call is not required to be answered: an action
    such as "quit" may end the process before the reply leaves it.
    """
    params = [parameter] if parameter is not None else []
    args = GLib.Variant("(sava{sv})", (action, params, {}))
    try:
        _call(app_id, object_path_of(app_id), "org.gtk.Actions", "Activate", args, "()")
    except GLib.Error as e:
        # The bus answers NoReply for a peer that disconnected without replying.
        if not (peer_may_exit and e.matches(Gio.dbus_error_quark(), Gio.DBusError.NO_REPLY)):
            raise


NOTIFICATIONS = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")


def click_notification(notification_id, action_key="default"):
    """Makes the sandbox's notification service report a click on a notification it shows
    (ActionInvoked), as a desktop's does when the user clicks it."""
    _call(*NOTIFICATIONS, "org.zelto.e2e.NotificationControl", "Invoke",
          GLib.Variant("(us)", (notification_id, action_key)), "()")


def dismiss_notification(notification_id, reason=2):
    """Makes the sandbox's notification service report a notification closed (NotificationClosed;
    reason 2: the user dismissed it)."""
    _call(*NOTIFICATIONS, "org.zelto.e2e.NotificationControl", "Dismiss",
          GLib.Variant("(uu)", (notification_id, reason)), "()")


def strip_mnemonic(label):
    """GTK marks access keys with "_"; "__" stands for a literal "_"."""
    out, i = [], 0
    while i < len(label):
        if label[i] == "_":
            if i + 1 < len(label) and label[i + 1] == "_":
                out.append("_")
                i += 2
                continue
            i += 1
            continue
        out.append(label[i])
        i += 1
    return "".join(out)


def read_menu(app_id, menu_path):
    """The exported menu at menu_path as a tree.

    Returns a list of sections, each a list of items; an item is a dict of its
    attributes ("label", "action", ...) plus "submenu": the same structure for
    a submenu link, when it has one. Sections that are links (":section")
    are flattened into their parent's list of sections.
    """
    menus = _MenuReader(app_id, menu_path)
    try:
        return menus.sections(0, 0)
    finally:
        menus.end()


class _MenuReader:
    def __init__(self, app_id, path):
        self.app_id, self.path = app_id, path
        self.menus = {}  # (group, menu) -> list of raw items
        self.subscribed = []

    def _subscribe(self, group):
        if group in self.subscribed:
            return
        reply = _call(self.app_id, self.path, "org.gtk.Menus", "Start", GLib.Variant("(au)", ([group],)),
                      "(a(uuaa{sv}))")
        self.subscribed.append(group)
        for g, m, items in reply.unpack()[0]:
            self.menus[(g, m)] = items

    def end(self):
        if self.subscribed:
            _call(self.app_id, self.path, "org.gtk.Menus", "End", GLib.Variant("(au)", (self.subscribed,)), None)

    def items(self, group, menu):
        self._subscribe(group)
        # GTK leaves an empty menu out of its group's answer.
        return self.menus.get((group, menu), [])

    def sections(self, group, menu):
        """The menu (group, menu) as a list of sections of plain items."""
        result, current = [], []
        for raw in self.items(group, menu):
            if ":section" in raw:
                if current:
                    result.append(current)
                    current = []
                result.extend(self.sections(*raw[":section"]))
                continue
            item = {k: v for k, v in raw.items() if not k.startswith(":")}
            if ":submenu" in raw:
                item["submenu"] = self.sections(*raw[":submenu"])
            current.append(item)
        if current:
            result.append(current)
        return result
