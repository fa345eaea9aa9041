"""The Downloads folder as the download tests see it."""

import os
import urllib.parse

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

from .waiting import wait_for  # noqa: E402


def wait_gone(path, timeout=15.0):
    wait_for(lambda: not os.path.lexists(path), timeout, what="%s to be gone" % path)


class Downloads:
    """The run's Downloads folder and the reveals of its files."""

    def __init__(self, folder, revealed):
        self.folder = folder
        self.revealed = revealed

    def path(self, name):
        return os.path.join(self.folder, name)

    def names(self):
        return set(os.listdir(self.folder))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def uri(self, name):
        """The URI that the file manager is asked to show for `name`:
        GLib's file URI of the canonical path (spaces as %20)."""
        return GLib.filename_to_uri(os.path.realpath(self.path(name)), None)

    def wait_revealed(self, name, since, timeout=30.0):
        uri = self.uri(name)
        return self.revealed.wait(
            lambda e: e["method"] == "ShowItems" and e["uris"] == [uri], since=since, timeout=timeout,
            what="ShowItems of %s" % name,
        )

    def revealed_paths(self, since):
        """The files shown since `since`, as paths, in order (each call must name one file)."""
        found = []
        for entry in self.revealed.since(since):
            assert entry["method"] == "ShowItems" and len(entry["uris"]) == 1, entry
            found.append(GLib.filename_from_uri(entry["uris"][0])[0])
        return found

    def revealed_names(self, since):
        """The files shown since `since`, by name, in order (each call must name one file)."""
        found = []
        for entry in self.revealed.since(since):
            assert entry["method"] == "ShowItems" and len(entry["uris"]) == 1, entry
            found.append(os.path.basename(GLib.filename_from_uri(entry["uris"][0])[0]))
        return found


def attachment_url(standin, name, host=None, size=64, type=None):
    query = {"name": name, "size": str(size)}
    if type:
        query["type"] = type
    return "https://%s/download/attachment?%s" % (host or standin.host, urllib.parse.urlencode(query))
