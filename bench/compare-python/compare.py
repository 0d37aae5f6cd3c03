#!/usr/bin/env python3
"""Compares the extended mode's attachments with those of Python's email
package, and with ripmime's, over a folder of real mails: how many of the
attachments Python finds come out byte for byte (all of them, and those in
base64), and how many under the same name.

    compare.py MAIL_FOLDER CLI [CLI ...]

Each CLI (a mervola-cli build) runs with --extended --yes --report 2 over a
copy of the mails in a temporary folder; the mails themselves are not
touched. ripmime, when it is installed, reads each mail into a folder of its
own. One line per tool: the counts, then the attachments it missed.

Python reads each mail from its bytes (message_from_bytes), which keeps the
mail's line ends; read from a binary file, its parser turns every CRLF into LF.
"""
import email
import email.policy
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def python_parts(path):
    """(name, bytes, in base64) of every part Python's email takes as an attachment:
    a leaf part with a file name, or with Content-Disposition: attachment."""
    with open(path, "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.compat32)
    out = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        name = part.get_filename()
        if name is None and part.get_content_disposition() != "attachment":
            continue
        if part.get_content_type() == "message/rfc822":
            continue
        payload = part.get_payload(decode=True) or b""
        if name is not None:
            name = str(email.header.make_header(email.header.decode_header(name)))
            name = name.replace("\\", "/").rsplit("/", 1)[-1]
        base64 = (part.get("content-transfer-encoding") or "").strip().lower() == "base64"
        out.append((name, payload, base64))
    return out


def run_cli(cli, mails):
    """{mail base: {name after the base: bytes}} of one run over a copy."""
    with tempfile.TemporaryDirectory() as tmp:
        for m in mails:
            shutil.copy(m, tmp)
        subprocess.run([cli, "--extended", "--yes", "--report", "2", tmp],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        files = read_folder(os.path.join(tmp, "outemlMT"))
    by_mail = {}
    for m in mails:
        base = os.path.basename(m)[:-4]
        by_mail[base] = {n[len(base) + 1:]: b for n, b in files.items() if n.startswith(base + "_")}
    return by_mail


def run_ripmime(mails):
    """The same, from ripmime: each mail into a folder of its own."""
    by_mail = {}
    with tempfile.TemporaryDirectory() as tmp:
        for k, m in enumerate(mails):
            out_dir = os.path.join(tmp, str(k))
            os.mkdir(out_dir)
            subprocess.run(["ripmime", "-i", m, "-d", out_dir],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            by_mail[os.path.basename(m)[:-4]] = read_folder(out_dir)
    return by_mail


def read_folder(folder):
    files = {}
    if os.path.isdir(folder):
        for n in sorted(os.listdir(folder)):
            with open(os.path.join(folder, n), "rb") as f:
                files[n] = f.read()
    return files


def main():
    folder, clis = sys.argv[1], sys.argv[2:]
    mails = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".eml"))
    expected = {os.path.basename(m)[:-4]: python_parts(m) for m in mails}
    total = sum(len(v) for v in expected.values())
    in_base64 = sum(1 for v in expected.values() for _, _, b in v if b)
    named = sum(1 for v in expected.values() for n, _, _ in v if n)
    print(f"{len(mails)} mails; Python's email: {total} attachments, {in_base64} in base64, {named} named")
    print("| tool | byte-identical | base64 byte-identical | names right | files written |")
    print("|---|---|---|---|---|")
    print(f"| Python's email | {total}/{total} | {in_base64}/{in_base64} | {named}/{named} | {total} |")
    runs = [(cli, run_cli(cli, mails)) for cli in clis]
    if shutil.which("ripmime"):
        runs.append(("ripmime", run_ripmime(mails)))
    for tool, by_mail in runs:
        same = same64 = right = 0
        missed = []
        for base, parts in expected.items():
            by_hash = {}
            for n, b in by_mail.get(base, {}).items():
                by_hash.setdefault(hashlib.sha256(b).hexdigest(), []).append(n)
            for name, payload, base64 in parts:
                names = by_hash.get(hashlib.sha256(payload).hexdigest(), [])
                if names:
                    same += 1
                    same64 += base64
                    # Same bytes under several names: a counter "(N)" is the naming rule's.
                    plain = {re.sub(r"\(\d+\)(?=\.[^.]*$|$)", "", n) for n in names}
                    if name and (name in names or name in plain):
                        right += 1
                    elif name:
                        missed.append(f"{base}: name {name!r} came out as {names}")
                else:
                    missed.append(f"{base}: {name!r} ({len(payload)} bytes) not byte-identical")
        files = sum(len(v) for v in by_mail.values())
        print(f"| {tool} | {same}/{total} | {same64}/{in_base64} | {right}/{named} | {files} |")
        for m in missed:
            print("   ", m)


if __name__ == "__main__":
    main()
