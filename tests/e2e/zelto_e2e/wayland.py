"""The sandbox's Wayland desktop (headless sway): its windows as the
compositor sees them (swaymsg's JSON), commands to it, and xdg-activation
tokens from a small client of our own.

The token client speaks the Wayland wire protocol itself: an activation token
needs four requests, and no Debian package offers a tool that asks for one.
"""

import json
import os
import socket
import struct
import subprocess

from .waiting import wait_for


def swaymsg(*args):
    done = subprocess.run(["swaymsg", *args], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("swaymsg %s: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return json.loads(done.stdout) if done.stdout.strip() else None


def command(criteria_and_command):
    """Runs one sway command (e.g. '[app_id="x"] kill'); raises when sway refuses it."""
    results = swaymsg(criteria_and_command)
    failed = [r for r in results if not r.get("success")]
    assert not failed, "sway refused %r: %s" % (criteria_and_command, failed)


def views():
    """Every application window (a node with a process), in the order of the tree."""
    found, todo = [], [swaymsg("-t", "get_tree")]
    while todo:
        node = todo.pop(0)
        if node.get("pid"):
            found.append(node)
        todo.extend(node.get("nodes", []) + node.get("floating_nodes", []))
    return found


def views_of(pid):
    return [v for v in views() if v["pid"] == pid]


def wait_view(pid, timeout=30.0):
    """The one window of process pid, once it is mapped."""
    return wait_for(lambda: (lambda found: found[0] if len(found) == 1 else None)(views_of(pid)), timeout,
                    what="one window of process %d in sway" % pid, describe=lambda: describe_views())


def focused_pid():
    focused = [v["pid"] for v in views() if v.get("focused")]
    return focused[0] if focused else None


def describe_views():
    return "sway's windows: %s" % [
        {k: v.get(k) for k in ("pid", "app_id", "name", "focused", "rect")} for v in views()]


# -- xdg-activation tokens ----------------------------------------------------------


class _WireClient:
    """Just enough of a Wayland client for globals, binding and events."""

    DISPLAY = 1

    def __init__(self):
        path = os.environ["WAYLAND_DISPLAY"]
        if not os.path.isabs(path):
            path = os.path.join(os.environ["XDG_RUNTIME_DIR"], path)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(10)
        self.socket.connect(path)
        self.last_id = 1
        self.pending = b""

    def close(self):
        self.socket.close()

    def new_id(self):
        self.last_id += 1
        return self.last_id

    def send(self, object_id, opcode, payload=b""):
        self.socket.sendall(struct.pack("=II", object_id, (8 + len(payload)) << 16 | opcode) + payload)

    def event(self):
        """(object id, opcode, payload) of the next event."""
        while True:
            if len(self.pending) >= 8:
                object_id, size_opcode = struct.unpack("=II", self.pending[:8])
                size = size_opcode >> 16
                if len(self.pending) >= size:
                    payload, self.pending = self.pending[8:size], self.pending[size:]
                    if object_id == self.DISPLAY and size_opcode & 0xFFFF == 0:
                        culprit, code = struct.unpack("=II", payload[:8])
                        raise RuntimeError("Wayland error %d on object %d: %s" % (code, culprit, string_at(payload, 8)[0]))
                    return object_id, size_opcode & 0xFFFF, payload
            chunk = self.socket.recv(4096)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            self.pending += chunk

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(self.DISPLAY, 0, uint(callback))  # wl_display.sync
        while True:
            event = self.event()
            if event[0] == callback:
                return
            on_event(*event)


def uint(value):
    return struct.pack("=I", value)


def string(text):
    data = text.encode("utf-8") + b"\0"
    return uint(len(data)) + data + b"\0" * (-len(data) % 4)


def string_at(payload, offset):
    """The string at offset of an event's payload, and the offset after it."""
    (length,) = struct.unpack_from("=I", payload, offset)
    text = payload[offset + 4:offset + 4 + length - 1].decode("utf-8")
    return text, offset + 4 + length + (-length % 4)


def activation_token(app_id=None):
    """A fresh token from the compositor (xdg_activation_v1), as a launcher gets one for the
    program it starts. Asked without a seat or surface: the compositor hands it out and honours
    it for any window."""
    client = _WireClient()
    try:
        registry = client.new_id()
        client.send(client.DISPLAY, 1, uint(registry))  # wl_display.get_registry
        globals_ = {}

        def note_global(object_id, opcode, payload):
            if object_id == registry and opcode == 0:  # wl_registry.global
                (name,) = struct.unpack_from("=I", payload, 0)
                interface, _ = string_at(payload, 4)
                globals_[interface] = name

        client.roundtrip(note_global)
        assert "xdg_activation_v1" in globals_, "the compositor offers no xdg_activation_v1: %s" % sorted(globals_)
        activation = client.new_id()
        client.send(registry, 0, uint(globals_["xdg_activation_v1"]) + string("xdg_activation_v1") + uint(1)
                    + uint(activation))  # wl_registry.bind
        token = client.new_id()
        client.send(activation, 1, uint(token))  # get_activation_token
        if app_id is not None:
            client.send(token, 1, string(app_id))  # set_app_id
        client.send(token, 3)  # commit
        while True:
            object_id, opcode, payload = client.event()
            if object_id == token and opcode == 0:  # done
                text, _ = string_at(payload, 0)
                client.send(token, 4)  # destroy: the token itself stays valid
                client.roundtrip()
                return text
    finally:
        client.close()
