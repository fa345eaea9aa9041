#!/usr/bin/env python3
"""Writes the starting inputs of each fuzz target: the WPT URL data and the cases of the unit tests.

Usage: seeds.py OUTPUT_FOLDER   (makes OUTPUT_FOLDER/<target>/, one file per input)
run.sh fuzzes from these and from the kept corpus, then minimises what it found into corpus/.
"""
import hashlib
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
WPT = ROOT / "third_party" / "wpt-url"


def wpt_url_cases():
    for case in json.loads((WPT / "urltestdata.json").read_text(encoding="utf-8")):
        if isinstance(case, dict):
            yield case["input"], case.get("base")


def text(value):
    # WPT inputs hold lone surrogates on purpose; as bytes those are what a decoder must refuse.
    return value.encode("utf-8", "surrogatepass")


def url_seeds():
    for given, base in wpt_url_cases():
        yield text(given) + (b"\t" + text(base) if base is not None else b"")
    service = b"https://mail.zelto.com/"
    for name, value in [(b"mailto", b"mailto:?subject=Hi%20there"),
                        (b"mailto", b"mailto:a@b.example#fragment"),
                        (b"a b", b"c&d=\xc3\xa9\xff"), (b"", b"")]:
        yield service + b"\t\t" + name + b"\t" + value
    yield b"?x=1#f\thttps://mail.zelto.com/inbox\tmailto\tmailto:x@y"
    yield b"mailto:x@y?\t\tk\tv"
    yield b"non-special://h/p?q#f\t\t~\t!'()"


def form_urlencoded_seeds():
    for case in [b"a=b&c=d", b"&&a&", b"a=b=c", b"=x", b"+%20+", b"%2B=%25", b"%zz%4",
                 b"%c3%a9=%E2%82%AC", b"%FF", b"%EF%BB%BFx", b"",
                 b"mailto\0mailto:?subject=Hi%20there&body=1+1=2",
                 b"a b\0c+d\0100%\0%zz%41", b"=\0&\0#\0?",
                 b"\xc3\xa9\0\xe2\x82\xac\xf0\x9d\x84\x9e", b"tabs\tand\nnewlines\0~*-._",
                 b"\x00\x1f\x7f\xc0\xaf\xed\xa0\x80"]:
        yield case
    for given, _ in wpt_url_cases():
        query = text(given).partition(b"?")[2].partition(b"#")[0]
        if query:
            yield query


def json_string_seeds():
    for case in [b"", b"plain", b'"', b"\\", b"\b\t\n\f\r", b"\x01\x0b\x1a\x1f", b"/", b"\x7f",
                 b"\xc3\xa9", b"\xf0\x9f\x98\x80", b"\xe2\x80\xa8\xe2\x80\xa9", b"\xff",
                 b"</script><script>alert(1)</script>", b"\\u0022\\", b"\xef\xbb\xbfbom",
                 b"\xe0\x80\x80", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xf0\x90\x80",
                 b"\xc0\xaf", b"a\xe2\x82"]:
        yield case
    for case in json.loads((WPT / "toascii.json").read_text(encoding="utf-8")):
        if isinstance(case, dict):
            yield text(case["input"])


def launch_argument_seeds():
    folder = b"home/user/Mail drafts"
    arguments = [b"mailto:a@example.com?subject=one%20two", b"MAILTO:B@EXAMPLE.COM",
                 b'mailto:"q\\b"@example.com', "mailto:ünï@exämple.com?body=a b#c".encode(),
                 b"https://other.example/x?y=%7E", b"x-custom+scheme.1:rest", b"notes.txt",
                 b"./notes.txt", b"../Downloads/report (1).pdf", b"a/b/../../c/./d/",
                 b"../../../../../../etc", b".", b"1abc:not-a-scheme", b"-mailto:dash",
                 b'#?%;[]{}|^`<>\\"', b"/tmp/x#y z", b"//double//slashes/", b"///three/slashes",
                 b"//", b"/", b"/a/./b/../c", "résumé.pdf".encode(), b"mailto:caf\xe9@x",
                 b"mailto:\xc0\xaf", b"mailto:ab\xe2\x82", b"caf\xe9", b"", b"file:///a/../b"]
    tokens = [(b"", b""), (b"token-1", b""), (b"", b"startup-2"), (b"a", b"b"), (b"\xff", b"ok")]
    for i, argument in enumerate(arguments):
        token, startup = tokens[i % len(tokens)]
        yield b"\0".join([folder if i % 2 else b"", token, startup, argument])
    yield b"\0".join([folder, b"", b""])
    yield b"\0".join([b"tmp", b"", b"", arguments[0], arguments[6], arguments[14]])


def bus_address_seeds():
    addresses = [b"unix:path=/run/user/1000/bus", b"autolaunch:",
                 b"autolaunch:scope=*user;unix:path=/a,guid=0f",
                 b"tcp:host=h,port=1;autolaunch:;unix:abstract=b", b";;unix:path=/a;",
                 b"unix:path=/autolaunch:", b"", b"autolaunch:scope=*user;;autolaunch:",
                 b"unix:path=/tmp/a%20b%3bc,guid=0123", b"unix:path=%"]
    runtime = [b"", b"1000", b"with space", b"semi;colon,comma=equals", b"%41\xff", b".", b".."]
    for i, address in enumerate(addresses):
        yield address
        yield address + b"\0" + runtime[i % len(runtime)]


def download_name_seeds():
    dispositions = [b"attachment", b"ATTACHMENT", b'Attachment; filename="a.pdf"',
                    b" \tattachment \t; filename=a.pdf", b"attachment;;;=broken", b"inline",
                    b"inline; filename=attachment", b"", b" \t", b";attachment", b"attachments",
                    b"attach ment", b"form-data; name=attachment"]
    encodings = [b"", b" ", b"identity", b"Identity", b" identity\t", b"gzip", b"GZIP", b"br",
                 b"identity, gzip"]
    names = [(0, b"report.pdf", b""), (3, b"from-server.pdf", b"mine.pdf"),
             (2, b"x", b"mine.pdf"), (2, b"x", b"../../etc/passwd"), (2, b"x", b" ..hidden"),
             (2, b"x", b"..."), (2, b"x", b"dir/"), (2, b"x", b""), (2, b"x", b"a\0b.txt"),
             (0, b"../escape.txt", b""), (0, b"archive.tar.gz", b""), (0, b".profile", b""),
             (2, b"x", b"a" * 300)]
    for i, (flags, engine, proposed) in enumerate(names):
        yield bytes([flags]) + b"\0".join([dispositions[i % len(dispositions)],
                                            encodings[i % len(encodings)], engine, proposed])


TARGETS = {
    "url": url_seeds,
    "form_urlencoded": form_urlencoded_seeds,
    "json_string": json_string_seeds,
    "launch_argument": launch_argument_seeds,
    "bus_address": bus_address_seeds,
    "download_name": download_name_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = pathlib.Path(sys.argv[1])
    for target, seeds in TARGETS.items():
        folder = output / target
        folder.mkdir(parents=True, exist_ok=True)
        for seed in seeds():
            (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


if __name__ == "__main__":
    main()
