"""What the sandbox's recording services on the session bus share: each owns a well-known name,
serves one object, writes a ready file once the name is owned, and appends every call it gets to a
record file as one JSON line."""

import json
import sys
import threading
import time

from gi.repository import Gio, GLib


class CallRecord:
    """The record file: one JSON object a line, each with the time and the method called."""

    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        open(path, "a").close()

    def append(self, method, **fields):
        line = json.dumps({"time": time.time(), "method": method, **fields})
        with self._lock, open(self._path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def serve(name, path, interface_xml, on_method_call, ready_path, on_connection=None):
    """Owns `name` on the session bus and serves every interface of `interface_xml` at `path`,
    until the name is lost (then returns 1: the sandbox treats the service as dead)."""
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(interface_xml)

    def on_bus_acquired(connection, _name):
        if on_connection:
            on_connection(connection)
        for info in node.interfaces:
            connection.register_object(path, info, on_method_call, None, None)

    def on_name_acquired(_connection, _name):
        with open(ready_path, "w") as f:
            f.write("ready\n")

    def on_name_lost(_connection, lost):
        sys.stderr.write("%s: could not own %s\n" % (sys.argv[0], lost))
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE,
                     on_bus_acquired, on_name_acquired, on_name_lost)
    loop.run()
    return 1
