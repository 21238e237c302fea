#!/usr/bin/env python3
"""Checks the tree's includes against its layer orders.

usage: layers.py [--repo DIR]

Each order in docs/layers/ names the folders under one directory of the
tree, one a line, lowest first ("folder: what it holds"; "#" starts a
comment). A non-test source (.cpp, .hpp; not *_test*, not under testdata/)
of a folder may include files of its own folder and of folders on earlier
lines only. Includes are read as folder_cycles.py reads them: the quoted
path from the repository's root, or else from the including file's folder,
when it names a source under the same directory. Files directly in the
directory belong to "(top)".

Every include against an order is printed as FILE:LINE with both folders,
and the exit status is 1; a missing order that must be there, or an order
that names a folder twice, is an error too (status 2).
"""
import argparse
import os
import re
import sys

# (order file, directory it orders, whether the order may be absent)
ORDERS = [
    ("docs/layers/internal.txt", "internal", False),
    ("docs/layers/gameplay.txt", "internal/scenes/gameplay", True),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


class OrderError(Exception):
    pass


def read_order(path):
    """The folders of an order file, lowest first, each with its line."""
    folders = {}
    with open(path, encoding="utf-8") as fh:
        for number, line in enumerate(fh, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            name = text.split(":", 1)[0].strip()
            if not name or ":" not in text:
                raise OrderError(f"{path}:{number}: a line reads \"folder: what it holds\"")
            if name in folders:
                raise OrderError(f"{path}:{number}: {name} is listed twice")
            folders[name] = len(folders)
    return folders


def sources(repo, root):
    """The non-test sources under root, as paths from the repository."""
    out = []
    for here, dirs, files in os.walk(os.path.join(repo, root)):
        dirs[:] = sorted(d for d in dirs if d != "testdata")
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(here, f), repo).replace(os.sep, "/")
            if rel.endswith((".cpp", ".hpp")) and "_test" not in rel:
                out.append(rel)
    return out


def folder_of(root, path):
    rest = path[len(root) + 1:]
    return rest.split("/", 1)[0] if "/" in rest else "(top)"


def check(repo, order_file, root, folders):
    """The findings of one order, each a printable line."""
    src = sources(repo, root)
    known = set(src)
    found = []
    for f in src:
        here = os.path.dirname(f)
        a = folder_of(root, f)
        with open(os.path.join(repo, f), errors="replace") as fh:
            for number, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                for cand in (target, os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")):
                    if cand not in known:
                        continue
                    b = folder_of(root, cand)
                    if a == b:
                        break
                    where = f"{f}:{number}: {a} includes {cand} of {b}"
                    if a not in folders:
                        found.append(f"{where}, but {order_file} does not list {a}")
                    elif b not in folders:
                        found.append(f"{where}, which {order_file} does not list")
                    elif folders[b] > folders[a]:
                        found.append(f"{where}, which lies above {a} in {order_file}")
                    break
    return found


def main(argv):
    ap = argparse.ArgumentParser(description="Checks the tree's includes against its layer orders.")
    ap.add_argument("--repo", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    args = ap.parse_args(argv)
    repo = os.path.abspath(args.repo)
    findings = []
    for order_file, root, optional in ORDERS:
        path = os.path.join(repo, order_file)
        if not os.path.exists(path):
            if optional:
                print(f"layers: no {order_file}; {root} is not checked")
                continue
            print(f"layers: {order_file} is missing", file=sys.stderr)
            return 2
        try:
            folders = read_order(path)
        except OrderError as e:
            print(f"layers: {e}", file=sys.stderr)
            return 2
        found = check(repo, order_file, root, folders)
        findings += found
        print(f"layers: {root}: {len(folders)} folders in order, {len(found)} includes against it")
    for f in findings:
        print(f, file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
