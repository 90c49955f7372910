#!/usr/bin/env python3
"""Every unit and every header compiles on its own.

A unity build compiles a library's units in batches, so a unit that forgets an include
still builds while a neighbour earlier in its batch happens to include it, and breaks the
build of whoever compiles it alone (or the day the batches shift). This check takes each
unit of a built unity build out of its batch, and each header into an empty unit of its
own, and runs the compiler's syntax pass on it with the flags of the library or program it
belongs to.

A syntax pass of every unit costs about as much as the unity build itself (the Qt units
parse Qt's headers each on their own), so passes are remembered: check-includes.ledger
keeps, for each unit and header that passed, a hash of everything its pass depends on:
the compiler, its flags, and the bytes of the file and of every file of ours it includes,
directly or through others (any #include "...", whatever #if stands around it). A file
whose hash is in the ledger passed with exactly these bytes and flags and is not compiled
again; any change to it or to a header it reaches, or to its flags, checks it anew. So CI
compiles what changed since the ledger was written, and a missing include fails it
whichever batch its unit falls in.

    check-includes.py BUILD_DIR [-j N] [--all] [--update]

  --all     compile everything, ignoring the ledger
  --update  write the ledger afresh from this run (only when nothing failed)

Prints every failure with the compiler's first error and exits with 1 when there is one.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEDGER = os.path.join(ROOT, "scripts", "check-includes.ledger")
CODE = ("platform", "engine", "effects", "shapes", "qtbridge", "panels", "app", "tests", "bench", "tools")
INCLUDE = re.compile(rb'^\s*#\s*include\s+"([^"]+)"', re.M)
UNITY_MEMBER = re.compile(r'^#include "(.+)"$', re.M)


def syntax_only(command):
    """The compile command without its launcher, output and input, as a syntax pass."""
    args = shlex.split(command)
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-MD", "-MMD"):
            kept.append(a)
    while kept and (kept[0] == "env" or "=" in kept[0] or os.path.basename(kept[0]) == "ccache"):
        kept.pop(0)
    return kept + ["-fsyntax-only"]


class Closures:
    """The files of ours a file includes, directly or through others, and their bytes."""

    def __init__(self):
        self.direct = {}
        self.digest = {}

    def _read(self, path):
        if path not in self.direct:
            with open(path, "rb") as f:
                data = f.read()
            self.digest[path] = hashlib.sha1(data).hexdigest()
            found = []
            for name in INCLUDE.findall(data):
                name = name.decode()
                for candidate in (os.path.join(ROOT, name), os.path.join(os.path.dirname(path), name)):
                    if os.path.isfile(candidate):
                        found.append(os.path.normpath(candidate))
                        break
                # Anything else is generated from the file itself (its .moc) or not ours.
            self.direct[path] = found
        return self.direct[path]

    def key(self, path, salt):
        seen, todo = set(), [os.path.normpath(path)]
        while todo:
            p = todo.pop()
            if p not in seen:
                seen.add(p)
                todo.extend(self._read(p))
        h = hashlib.sha1(salt.encode())
        for p in sorted(seen):
            h.update(f"{os.path.relpath(p, ROOT)} {self.digest[p]}\n".encode())
        return h.hexdigest()


def compiler_version(argv0, cache={}):
    if argv0 not in cache:
        cache[argv0] = subprocess.run([argv0, "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    return cache[argv0]


def jobs_of(build):
    """(name, argv, stdin text, salt) for every unit taken out of its batch and every header."""
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    units = []
    folder_flags = {}   # source folder -> the longest flags of a library or program compiling in it

    def note(folder, flags):
        if len(flags) > len(folder_flags.get(folder, ())):
            folder_flags[folder] = flags

    for e in entries:
        flags = syntax_only(e["command"])
        src = e["file"]
        members = [src]
        if "/Unity/unity_" in src:
            with open(src) as f:
                members = UNITY_MEMBER.findall(f.read())
            if len(members) > 1:
                units.extend((m, flags) for m in members)
        for m in members:
            note(os.path.dirname(m), flags)
    fallback = max(folder_flags.values(), key=len)
    work = []

    def salt(flags):
        text = " ".join(flags).replace(build, "@BUILD").replace(ROOT, "@ROOT")
        return compiler_version(flags[0]) + "\n" + text

    for unit, flags in units:
        work.append((os.path.relpath(unit, ROOT), flags + [unit], None, salt(flags)))
    headers = subprocess.run(["git", "-C", ROOT, "ls-files", "--", *[f"{c}/*.h" for c in CODE]],
                             capture_output=True, text=True, check=True).stdout.split()
    for h in headers:
        folder = os.path.join(ROOT, os.path.dirname(h))
        flags = None
        while flags is None and folder.startswith(ROOT):
            flags = folder_flags.get(folder)
            folder = os.path.dirname(folder)
        flags = flags or fallback
        work.append((h, flags + ["-x", "c++", "-"], f'#include "{h}"\n', salt(flags)))
    return work


def read_ledger():
    """(name, hash) pairs that passed; a unit compiled by two programs has two."""
    ledger = set()
    if os.path.exists(LEDGER):
        for line in open(LEDGER):
            if line.strip() and not line.startswith("#"):
                digest, name = line.split(maxsplit=1)
                ledger.add((name.strip(), digest))
    return ledger


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", type=int, default=os.cpu_count())
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--update", action="store_true")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = jobs_of(build)
    closures = Closures()
    ledger = set() if a.all else read_ledger()
    keys = [(name, closures.key(os.path.join(ROOT, name), s)) for name, _, _, s in work]
    todo = [w for w, k in zip(work, keys) if k not in ledger]

    def run(job):
        name, argv, text, _ = job
        p = subprocess.run(argv, input=text, capture_output=True, text=True, cwd=build)
        if p.returncode == 0:
            return name, None
        return name, next((l for l in p.stderr.splitlines() if "error" in l), p.stderr.strip()[:400])

    start = time.time()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max(1, a.j)) as pool:
        for name, error in pool.map(run, todo):
            if error:
                failed.append((name, error))
    print(f"check-includes: {len(work)} units and headers; {len(todo)} compiled on their own in "
          f"{time.time() - start:.0f} s on {a.j} jobs, the rest unchanged since they last passed")
    for name, error in failed:
        print(f"check-includes: {name} does not compile on its own: {error}")
    if a.update and not failed:
        with open(LEDGER, "w") as f:
            f.write("# Units and headers that compiled on their own: scripts/check-includes.py.\n")
            for name, digest in sorted(set(keys)):
                f.write(f"{digest} {name}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
