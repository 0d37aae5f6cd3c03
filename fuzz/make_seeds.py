#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs under fuzz/seeds/<target>/ from the
project's sample mails (examples/mail) and the string fixtures of tests/.

Every input begins with the byte that the target reads as its choice (the
scan's mode and naming rule, the name decoder, the settings reader); the rest
is the mail, the name text or the settings file. Files are named by the SHA-1
of their bytes, as libFuzzer names what it keeps. Run again after the samples
or the tests change; the old seeds are replaced.
"""
import base64
import hashlib
import pathlib
import re
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEEDS = ROOT / "fuzz" / "seeds"

LITERAL = re.compile(rb'"((?:[^"\\\n]|\\.)*)"')
BRACES = re.compile(rb"\{((?:\s*\"(?:[^\"\\\n]|\\.)*\"\s*,?)+)\s*\}")
B_WORD = re.compile(rb"=\?iso-2022-jp\?b\?([A-Za-z0-9+/=]+)\?=", re.I)
ESCAPES = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b'"': b'"', b"\\": b"\\", b"0": b"\0"}


def unescape(literal: bytes) -> bytes:
    """The bytes of a C++ string literal: the common escapes and \\xNN."""
    out = bytearray()
    i = 0
    while i < len(literal):
        c = literal[i:i + 1]
        if c == b"\\" and i + 1 < len(literal):
            nxt = literal[i + 1:i + 2]
            if nxt == b"x":
                m = re.match(rb"[0-9A-Fa-f]{1,2}", literal[i + 2:])
                if m:
                    out += bytes([int(m.group(0), 16)])
                    i += 2 + len(m.group(0))
                    continue
            if nxt in ESCAPES:
                out += ESCAPES[nxt]
                i += 2
                continue
        out += c
        i += 1
    return bytes(out)


def line_lists(source: bytes):
    """Every brace list of string literals, as the CR LF lines of one text."""
    for m in BRACES.finditer(source):
        lines = [unescape(s) for s in LITERAL.findall(m.group(1))]
        yield b"".join(line + b"\r\n" for line in lines)


def write(target: str, choice: int, data: bytes, kept: set):
    body = bytes([choice]) + data
    name = hashlib.sha1(body).hexdigest()
    if name in kept:
        return
    kept.add(name)
    (SEEDS / target / name).write_bytes(body)


def main():
    for target in ("scan_fuzz", "names_fuzz", "settings_fuzz"):
        shutil.rmtree(SEEDS / target, ignore_errors=True)
        (SEEDS / target).mkdir(parents=True)
    kept = set()

    mails = [p.read_bytes() for p in sorted((ROOT / "examples" / "mail").glob("*.eml"))]
    tests = [p.read_bytes() for p in sorted((ROOT / "tests").glob("*_test.cpp"))]
    fixtures = [text for source in tests for text in line_lists(source)]
    literals = [unescape(s) for source in tests for s in LITERAL.findall(source)]

    # The scan: the sample mails in both modes and under both rules; the
    # tests' mails (line lists with a header keyword) in the strict mode.
    for mail in mails:
        for choice in (0, 1, 2, 3):
            write("scan_fuzz", choice, mail, kept)
    for text in fixtures:
        if re.search(rb"content-|boundary", text, re.I):
            write("scan_fuzz", 0, text, kept)

    # The names: every header line and literal with an encoded word, and the
    # ISO-2022-JP bytes inside the B words.
    words = [line for mail in mails for line in mail.splitlines() if b"=?" in line]
    words += [s for s in literals if b"=?" in s]
    for word in words:
        write("names_fuzz", 0, word, kept)
        for b in B_WORD.findall(word):
            try:
                write("names_fuzz", 1, base64.b64decode(b + b"=" * (-len(b) % 4)), kept)
            except ValueError:
                pass

    # The settings: the tests' settings files, and their folders to write back.
    for text in fixtures:
        if re.search(rb"MervolaedFileIni|MailPathName|ReportLebel|CompRate", text):
            write("settings_fuzz", 0, text, kept)
    for s in literals:
        if s.startswith(b"MailPathName="):
            write("settings_fuzz", 1 | (3 << 6), bytes([0]) + s[len(b"MailPathName="):], kept)

    for target in ("scan_fuzz", "names_fuzz", "settings_fuzz"):
        print(f"{target}: {len(list((SEEDS / target).iterdir()))} seeds")


if __name__ == "__main__":
    main()
