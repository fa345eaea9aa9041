#!/usr/bin/python3
"""A file manager on the session bus that only records what it is asked to show.

Owns org.freedesktop.FileManager1 and serves /org/freedesktop/FileManager1.
ShowItems appends {"method": "ShowItems", "uris": [...], "startup_id": ...}
as one JSON line to the record file; ShowFolders and ShowItemProperties are
recorded the same way and do nothing else.

Usage: filemanager1.py RECORD_FILE READY_FILE
READY_FILE is written once the name is owned.
"""

import json
import sys
import threading
import time

from gi.repository import Gio, GLib

NAME = "org.freedesktop.FileManager1"
PATH = "/org/freedesktop/FileManager1"
INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>
"""


class Recorder:
    def __init__(self, record_path):
        self._path = record_path
        self._lock = threading.Lock()
        open(record_path, "a").close()

    def on_method_call(self, connection, sender, path, interface, method, params, invocation):
        uris, startup_id = params.unpack()
        line = json.dumps({"time": time.time(), "method": method, "uris": uris, "startup_id": startup_id})
        with self._lock, open(self._path, "a", encoding="utf-8") as f:
            f.write(line + "\n")
        invocation.return_value(None)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    record_path, ready_path = argv[1], argv[2]
    recorder = Recorder(record_path)
    loop = GLib.MainLoop()
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces[0]

    def on_bus_acquired(connection, name):
        connection.register_object(PATH, info, recorder.on_method_call, None, None)

    def on_name_acquired(connection, name):
        with open(ready_path, "w") as f:
            f.write("ready\n")

    def on_name_lost(connection, name):
        sys.stderr.write("filemanager1: could not own %s\n" % name)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus_acquired, on_name_acquired, on_name_lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
