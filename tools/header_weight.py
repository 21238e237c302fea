#!/usr/bin/env python3
"""Header weight over a build's compile_commands.json.

For each project header: how many translation units reach it and its line count;
then the project header lines read by all units. Quoted includes are followed
through the unit's -I paths and the including file's folder; conditionals are
ignored (every include counts), and a header counts once per unit.

  tools/header_weight.py build/linux/compile_commands.json [--top N]
      [--reach HEADER ...] [--units-of HEADER] [--non-test]
"""
import argparse
import json
import os
import re
import shlex
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("commands")
    ap.add_argument("--top", type=int, default=40)
    ap.add_argument("--reach", nargs="*", default=[],
                    help="headers (paths under the source root) to report")
    ap.add_argument("--units-of", help="list the units that reach this header")
    ap.add_argument("--direct", help="list the units that include this header directly")
    ap.add_argument("--non-test", action="store_true",
                    help="count only units whose name does not end in _test.cpp")
    a = ap.parse_args()

    entries = json.load(open(a.commands))
    root = os.path.abspath(os.path.join(os.path.dirname(a.commands), "..", ".."))

    text_cache = {}

    def read(path):
        if path not in text_cache:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    t = f.read()
            except OSError:
                t = None
            text_cache[path] = t
        return text_cache[path]

    resolve_cache = {}

    def resolve(name, here, paths):
        key = (name, here, paths)
        if key in resolve_cache:
            return resolve_cache[key]
        found = None
        for d in (here,) + paths:
            p = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(p):
                found = p
                break
        resolve_cache[key] = found
        return found

    direct_cache = {}

    def direct(path, paths):
        key = (path, paths)
        if key not in direct_cache:
            t = read(path) or ""
            out = []
            for name in INCLUDE.findall(t):
                p = resolve(name, os.path.dirname(path), paths)
                if p and p.startswith(root + os.sep) and "/build/" not in p:
                    out.append(p)
            direct_cache[key] = out
        return direct_cache[key]

    lines_cache = {}

    def lines(path):
        if path not in lines_cache:
            lines_cache[path] = (read(path) or "").count("\n")
        return lines_cache[path]

    reach = {}
    per_unit = {}
    direct_of = {}
    units = 0
    for e in entries:
        src = os.path.normpath(os.path.join(e.get("directory", ""), e["file"]))
        if not src.startswith(root + os.sep) or "/build/" in src:
            continue
        if a.non_test and src.endswith("_test.cpp"):
            continue
        units += 1
        args = shlex.split(e["command"]) if "command" in e else e["arguments"]
        paths = []
        for i, x in enumerate(args):
            if x.startswith("-I") and len(x) > 2:
                paths.append(x[2:])
            elif x in ("-I", "-iquote") and i + 1 < len(args):
                paths.append(args[i + 1])
        paths = tuple(os.path.normpath(p) for p in paths)
        seen = set()
        stack = [src]
        while stack:
            p = stack.pop()
            for h in direct(p, paths):
                if h not in seen:
                    seen.add(h)
                    stack.append(h)
        per_unit[src] = seen
        direct_of[src] = set(direct(src, paths))
        for h in seen:
            reach.setdefault(h, set()).add(src)

    rel = lambda p: os.path.relpath(p, root)
    total = sum(lines(h) for s in per_unit.values() for h in s)
    print(f"units {units}; project header lines read by all units {total:,}")
    print(f"{'units':>6} {'lines':>6} {'closure':>8}  header")
    closure = {}
    for h in reach:
        seen = set()
        stack = [h]
        while stack:
            p = stack.pop()
            for x in direct(p, (root,)):
                if x not in seen:
                    seen.add(x)
                    stack.append(x)
        closure[h] = lines(h) + sum(lines(x) for x in seen if x != h)
    ranked = sorted(reach, key=lambda h: -len(reach[h]) * closure[h])
    for h in ranked[: a.top]:
        print(f"{len(reach[h]):6d} {lines(h):6d} {closure[h]:8d}  {rel(h)}")
    for name in a.reach:
        h = os.path.join(root, name)
        n = len(reach.get(h, ()))
        nd = sum(1 for s in direct_of.values() if h in s)
        print(f"reach {name}: {n} units ({nd} direct), {lines(h)} lines, closure {closure.get(h, lines(h))}")
    if a.units_of:
        for s in sorted(reach.get(os.path.join(root, a.units_of), ())):
            print(rel(s))
    if a.direct:
        h = os.path.join(root, a.direct)
        for s in sorted(s for s, d in direct_of.items() if h in d):
            print(rel(s))


if __name__ == "__main__":
    sys.exit(main())
