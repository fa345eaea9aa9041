#!/usr/bin/python3
"""A file manager on the session bus that only records what it is asked to show.

Owns org.freedesktop.FileManager1 and serves /org/freedesktop/FileManager1.
ShowItems appends {"method": "ShowItems", "uris": [...], "startup_id": ...}
as one JSON line to the record file; ShowFolders and ShowItemProperties are
recorded the same way and do nothing else.

Usage: filemanager1.py RECORD_FILE READY_FILE
READY_FILE is written once the name is owned.
"""

import sys

from bus_service import CallRecord, serve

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
        self._record = CallRecord(record_path)

    def on_method_call(self, connection, sender, path, interface, method, params, invocation):
        uris, startup_id = params.unpack()
        self._record.append(method, uris=uris, startup_id=startup_id)
        invocation.return_value(None)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    record_path, ready_path = argv[1], argv[2]
    return serve(NAME, PATH, INTERFACE_XML, Recorder(record_path).on_method_call, ready_path)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
