#!/usr/bin/python3
"""A desktop notification service on the session bus that only records what it
is asked to show, and that a test can make report a click or a dismissal.

Owns org.freedesktop.Notifications and serves /org/freedesktop/Notifications
(freedesktop.org's desktop notifications interface, version 1.2). Each call appends one
JSON line to the record file:

  {"method": "Notify", "id": N, "app_name": ..., "replaces_id": ..., "app_icon": ...,
   "summary": ..., "body": ..., "actions": [...], "hints": {...}, "expire_timeout": ...}
  {"method": "CloseNotification", "id": N}

Notify returns a new id (or replaces_id, when it names one that is shown).
CloseNotification answers with the signal NotificationClosed(id, 3) (closed by
a call), as a desktop's notification service does.

For the tests, the same object has org.zelto.e2e.NotificationControl:
  Invoke(u id, s action_key)   emits ActionInvoked(id, action_key), as a click does
  Dismiss(u id, u reason)      emits NotificationClosed(id, reason)
Both are recorded too ({"method": "Invoke", ...}).

Usage: notifications.py RECORD_FILE READY_FILE
READY_FILE is written once the name is owned.
"""

import sys

from bus_service import CallRecord, serve
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTERFACE = "org.freedesktop.Notifications"
INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities">
      <arg type="as" name="capabilities" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" name="id" direction="in"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="protocol_version" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
  </interface>
  <interface name="org.zelto.e2e.NotificationControl">
    <method name="Invoke">
      <arg type="u" name="id" direction="in"/>
      <arg type="s" name="action_key" direction="in"/>
    </method>
    <method name="Dismiss">
      <arg type="u" name="id" direction="in"/>
      <arg type="u" name="reason" direction="in"/>
    </method>
  </interface>
</node>
"""
CLOSED_BY_CALL = 3


def plain(value):
    """A GVariant's unpacked value as JSON can hold it (bytes as lists of numbers)."""
    if isinstance(value, bytes):
        return list(value)
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


class Recorder:
    def __init__(self, record_path):
        self._record = CallRecord(record_path)
        self._next_id = 1
        self._shown = set()
        self.connection = None

    def _emit(self, signal, params):
        self.connection.emit_signal(None, PATH, INTERFACE, signal, params)

    def on_method_call(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body", "icon-static"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("zelto-e2e-notifications", "Zelto", "1", "1.2")))
        elif method == "Notify":
            app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout = args
            if replaces_id in self._shown:
                notification_id = replaces_id
            else:
                notification_id = self._next_id
                self._next_id += 1
            self._shown.add(notification_id)
            self._record.append(method, id=notification_id, sender=sender, app_name=app_name, replaces_id=replaces_id,
                                app_icon=app_icon, summary=summary, body=body, actions=list(actions),
                                hints=plain(hints), expire_timeout=expire_timeout)
            invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        elif method == "CloseNotification":
            (notification_id,) = args
            self._record.append(method, id=notification_id, sender=sender)
            invocation.return_value(None)
            if notification_id in self._shown:
                self._shown.discard(notification_id)
                self._emit("NotificationClosed", GLib.Variant("(uu)", (notification_id, CLOSED_BY_CALL)))
        elif method == "Invoke":
            notification_id, action_key = args
            self._record.append(method, id=notification_id, action_key=action_key)
            invocation.return_value(None)
            self._emit("ActionInvoked", GLib.Variant("(us)", (notification_id, action_key)))
        elif method == "Dismiss":
            notification_id, reason = args
            self._record.append(method, id=notification_id, reason=reason)
            invocation.return_value(None)
            self._shown.discard(notification_id)
            self._emit("NotificationClosed", GLib.Variant("(uu)", (notification_id, reason)))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    record_path, ready_path = argv[1], argv[2]
    recorder = Recorder(record_path)

    def on_connection(connection):
        recorder.connection = connection

    return serve(NAME, PATH, INTERFACE_XML, recorder.on_method_call, ready_path, on_connection)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
