#!/usr/bin/env python3
"""Checks the property list that Zelto.app is built with: the keys macOS reads to know the
application (identifier, version, executable, icon), to offer it for mail links, and to refuse to
start it on a macOS older than 11."""

import argparse
import plistlib
import sys
from pathlib import Path


def problems(plist: dict, args: argparse.Namespace) -> list[str]:
    found = []

    def expect(key: str, value: object) -> None:
        if plist.get(key) != value:
            found.append(f"{key} is {plist.get(key)!r}, expected {value!r}")

    expect("CFBundleIdentifier", args.identifier)
    expect("CFBundleName", "Zelto")
    expect("CFBundleShortVersionString", args.version)
    expect("CFBundleVersion", args.version)
    expect("CFBundleExecutable", args.executable)
    expect("CFBundlePackageType", "APPL")
    expect("LSMinimumSystemVersion", "11.0")
    expect("CFBundleIconFile", "icon.icns")
    if not (args.icon_dir / plist.get("CFBundleIconFile", "")).is_file():
        found.append(f"no icon file {plist.get('CFBundleIconFile')!r} in {args.icon_dir}")

    schemes = [scheme for url_type in plist.get("CFBundleURLTypes", [])
               for scheme in url_type.get("CFBundleURLSchemes", [])]
    if schemes != ["mailto"]:
        found.append(f"URL schemes are {schemes!r}, expected exactly ['mailto']")

    leftovers = [key for key, value in plist.items() if isinstance(value, str) and "@" in value]
    if leftovers:
        found.append(f"unconfigured values in {leftovers!r}")
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--plist", type=Path, required=True)
    parser.add_argument("--identifier", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--executable", required=True)
    parser.add_argument("--icon-dir", type=Path, required=True)
    args = parser.parse_args()

    with args.plist.open("rb") as file:
        plist = plistlib.load(file)
    found = problems(plist, args)
    for problem in found:
        print(f"{args.plist}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
