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
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEEDS = ROOT / "fuzz" / "seeds"
TARGETS = ("scan_fuzz", "names_fuzz", "settings_fuzz", "tnef_fuzz")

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


def tnef_stream(attributes) -> bytes:
    """A TNEF stream: signature, key, then (level, id, data) attributes with their checksums."""
    out = struct.pack("<IH", 0x223E9F78, 1)
    for level, ident, data in attributes:
        out += struct.pack("<BII", level, ident, len(data)) + data
        out += struct.pack("<H", sum(data) & 0xFFFF)
    return out


def tnef_props(props) -> bytes:
    """A MAPI property block of (type, id, [values]) with the layout attAttachment has."""
    out = struct.pack("<I", len(props))
    for ptype, pid, values in props:
        out += struct.pack("<HH", ptype, pid)
        if pid >= 0x8000:
            out += bytes(16) + struct.pack("<II", 0, 0x8233)
        variable = (ptype & 0x0FFF) in (0x1E, 0x1F, 0x102, 0x0D)
        if variable or ptype & 0x1000:
            out += struct.pack("<I", len(values))
        for v in values:
            if variable:
                out += struct.pack("<I", len(v)) + v + bytes(-len(v) % 4)
            else:
                out += v
    return out


def tnef_seeds():
    """TNEF streams of the shapes the reader knows: names in UTF-16 and CP932,
    data in attAttachData and PR_ATTACH_DATA_BIN, an embedded message."""
    rend = (2, 0x00069002, bytes(14))
    head = [(1, 0x00089006, struct.pack("<I", 0x10000)), (1, 0x00069007, struct.pack("<II", 932, 0))]
    utf16 = "報告書.xlsx".encode("utf-16-le") + bytes(2)
    sjis = "資料.pdf".encode("cp932") + b"\0"
    first = [rend, (2, 0x00018010, b"REPORT~1.XLS\0"), (2, 0x0006800F, b"PK\3\4 data"),
             (2, 0x00069005, tnef_props([(0x0002, 0x0E21, [bytes(4)]), (0x001E, 0x8005, [b"x\0"]),
                                         (0x101E, 0x3709, [b"ab", b"cd\0"]),
                                         (0x001F, 0x3707, [utf16]), (0x0003, 0x3705, [struct.pack("<I", 1)])]))]
    second = [rend, (2, 0x00069005, tnef_props([(0x001E, 0x3707, [sjis]), (0x0102, 0x3701, [b"%PDF-1.4"]),
                                                (0x001E, 0x370E, [b"application/pdf\0"])]))]
    plain = tnef_stream(head + first + second)
    iid_message = bytes([7, 3, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])
    embedded = tnef_stream(head + [rend, (2, 0x0006800F, b"placeholder"),
                                   (2, 0x00069005, tnef_props([(0x0003, 0x3705, [struct.pack("<I", 5)]),
                                                               (0x000D, 0x3701, [iid_message + plain])]))])
    return [plain, embedded, plain[:len(plain) // 2]]


def tnef_mail(stream: bytes) -> bytes:
    lines = [b"Content-Type: multipart/mixed; boundary=b1", b"", b"--b1",
             b'Content-Type: application/ms-tnef; name="winmail.dat"',
             b"Content-Transfer-Encoding: base64", b""]
    b64 = base64.b64encode(stream)
    lines += [b64[i:i + 76] for i in range(0, len(b64), 76)] + [b"--b1--"]
    return b"".join(line + b"\r\n" for line in lines)


def main():
    for target in TARGETS:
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

    # The TNEF reader: each stream whole and in chunks of 7; the scan gets
    # them as winmail.dat parts in the extended mode.
    for stream in tnef_seeds():
        write("tnef_fuzz", 0, stream, kept)
        write("tnef_fuzz", 7, stream, kept)
        write("scan_fuzz", 1, tnef_mail(stream), kept)

    for target in TARGETS:
        print(f"{target}: {len(list((SEEDS / target).iterdir()))} seeds")


if __name__ == "__main__":
    main()
