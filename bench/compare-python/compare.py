#!/usr/bin/env python3
"""Compares the extended mode's attachments with those of Python's email
package over a folder of real mails: how many of the attachments Python
finds come out byte for byte, and how many under the same name.

    compare.py MAIL_FOLDER CLI [CLI ...]

Each CLI (a mervola-cli build) runs with --extended --yes --report 2 over a
copy of the mails in a temporary folder; the mails themselves are not
touched. One line per CLI: the counts, then the attachments it missed.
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
    """(name, bytes) of every part Python's email takes as an attachment:
    a leaf part with a file name, or with Content-Disposition: attachment."""
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.compat32)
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
        out.append((name, payload))
    return out


def run_cli(cli, mails):
    """{mail base: [(name after the base, bytes)]} of one run over a copy."""
    with tempfile.TemporaryDirectory() as tmp:
        for m in mails:
            shutil.copy(m, tmp)
        subprocess.run([cli, "--extended", "--yes", "--report", "2", tmp],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out_dir = os.path.join(tmp, "outemlMT")
        files = {}
        if os.path.isdir(out_dir):
            for n in sorted(os.listdir(out_dir)):
                with open(os.path.join(out_dir, n), "rb") as f:
                    files[n] = f.read()
        return files


def main():
    folder, clis = sys.argv[1], sys.argv[2:]
    mails = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".eml"))
    expected = {os.path.basename(m)[:-4]: python_parts(m) for m in mails}
    total = sum(len(v) for v in expected.values())
    named = sum(1 for v in expected.values() for n, _ in v if n)
    print(f"{len(mails)} mails; Python's email: {total} attachments, {named} named")
    print("| build | byte-identical | names right | files written |")
    print("|---|---|---|---|")
    for cli in clis:
        files = run_cli(cli, mails)
        same = right = 0
        missed = []
        for base, parts in expected.items():
            mine = {n[len(base) + 1:]: b for n, b in files.items() if n.startswith(base + "_")}
            by_hash = {}
            for n, b in mine.items():
                by_hash.setdefault(hashlib.sha256(b).hexdigest(), []).append(n)
            for name, payload in parts:
                names = by_hash.get(hashlib.sha256(payload).hexdigest(), [])
                if names:
                    same += 1
                    # Same bytes under several names: a counter "(N)" is the naming rule's.
                    plain = {re.sub(r"\(\d+\)(?=\.[^.]*$|$)", "", n) for n in names}
                    if name and (name in names or name in plain):
                        right += 1
                    elif name:
                        missed.append(f"{base}: name {name!r} came out as {names}")
                else:
                    missed.append(f"{base}: {name!r} ({len(payload)} bytes) not byte-identical")
        print(f"| {cli} | {same}/{total} | {right}/{named} | {len(files)} |")
        for m in missed:
            print("   ", m)


if __name__ == "__main__":
    main()
