#!/usr/bin/env python3
"""Checks that includes keep the layering of the source tree.

Reads the area map that configuring writes (build/<preset>/areas.txt: one line
per area, "NAME FOLDER DEP,DEP,... TESTDEP,..." with "-" for none), then every header and source file under
framework/, app/src/ and tests/, and fails (exit 1, one line per finding) when:

  - a quoted include does not resolve under exactly one include root
    (the repository root for "framework/...", app/src for the editor's folders,
    tests/ for "support/..." in tests, and the including file's own folder);
  - an include points up the layers or across to an area that is not among the
    including area's dependencies (direct or indirect);
  - a header in a detail/ folder is included from outside its own folder;
  - an area depends on an area of a higher layer;
  - a header or source file lies in a folder that is no area.

Usage: check_layers.py --root REPO --areas build/asan/areas.txt
"""

import argparse
import os
import re
import sys

LAYERS = [
    ("framework", 0),
    ("app/src/project", 1),
    ("app/src/media", 2),
    ("app/src/gfx", 3),
    ("app/src/engine", 4),
    ("app/src/app/context", 5),
    ("app/src/automation", 6),
    ("app/src/app", 7),
]
LAYER_NAMES = ["framework", "project", "media", "gfx", "engine", "app/context", "automation", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def layer_of(folder):
    best = None
    for prefix, rank in LAYERS:
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank)
    return None if best is None else best[1]


def read_areas(path):
    areas = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2:
                continue
            def names(i):
                return [d for d in (parts[i].split(",") if len(parts) > i else []) if d and d != "-"]
            areas[parts[0]] = {"dir": parts[1], "deps": names(2), "test_deps": names(3)}
    return areas


def closure(areas, name):
    seen, stack = set(), [name]
    while stack:
        for dep in areas.get(stack.pop(), {}).get("deps", []):
            if dep in areas and dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def area_of(areas_by_dir, rel_dir):
    """The area owning files directly in rel_dir (or in its detail/ folder)."""
    folder = rel_dir[:-len("/detail")] if rel_dir.endswith("/detail") else rel_dir
    return areas_by_dir.get(folder)


def walk(root, top):
    base = os.path.join(root, top)
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def check(root, areas):
    findings = []
    areas_by_dir = {a["dir"]: n for n, a in areas.items()}

    # The area graph keeps the layer order.
    for name, area in sorted(areas.items()):
        own = layer_of(area["dir"])
        for dep in area["deps"]:
            if dep in areas:
                theirs = layer_of(areas[dep]["dir"])
                if own is not None and theirs is not None and theirs > own:
                    findings.append(f"{name} ({LAYER_NAMES[own]}) depends on {dep} ({LAYER_NAMES[theirs]}), a higher layer")

    def resolve(including, text, is_test):
        """Every (root, path) under which the include text names an existing file."""
        hits = []
        own_dir = os.path.dirname(including)
        if "/" not in text and os.path.isfile(os.path.join(root, own_dir, text)):
            hits.append(("own folder", f"{own_dir}/{text}"))
        if text.startswith("framework/") and os.path.isfile(os.path.join(root, text)):
            hits.append(("repository", text))
        if os.path.isfile(os.path.join(root, "app/src", text)):
            hits.append(("app/src", f"app/src/{text}"))
        if is_test and os.path.isfile(os.path.join(root, "tests", text)):
            hits.append(("tests", f"tests/{text}"))
        return hits

    for top in ("framework", "app/src", "tests"):
        for rel in walk(root, top):
            is_test = rel.startswith("tests/")
            rel_dir = os.path.dirname(rel)
            if is_test:
                if rel_dir == "tests/support":
                    owner = None  # shared helpers serve every test
                else:
                    tested = rel_dir[len("tests/"):]
                    # End-to-end test programs of an area sit in its e2e/ folder.
                    if tested.endswith("/e2e"):
                        tested = tested[: -len("/e2e")]
                    owner = area_of(areas_by_dir, tested)
                    if owner is None:
                        findings.append(f"{rel}: its folder tests no area")
                        continue
            else:
                owner = area_of(areas_by_dir, rel_dir)
                if owner is None:
                    if rel_dir != "app/src/app":  # the programs' entry points
                        findings.append(f"{rel}: its folder is no area; declare it with vu_area() or move the file")
                    continue
            allowed = None if owner is None else ({owner} | closure(areas, owner))
            if is_test and owner is not None:
                for extra in areas[owner].get("test_deps", []):
                    allowed |= {extra} | closure(areas, extra)
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                inc = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                hits = resolve(rel, inc, is_test)
                where = f"{rel}:{line}"
                if not hits:
                    findings.append(f'{where}: "{inc}" resolves under no include root')
                    continue
                if len(hits) > 1:
                    roots = ", ".join(h[0] for h in hits)
                    findings.append(f'{where}: "{inc}" is ambiguous; it resolves under {roots}')
                    continue
                target = hits[0][1]
                if target.startswith("tests/"):
                    if not is_test:
                        findings.append(f'{where}: "{inc}" is test support, which only tests include')
                    continue
                target_dir = os.path.dirname(target)
                if target_dir.endswith("/detail"):
                    parent = target_dir[:-len("/detail")]
                    src_dir = rel_dir[len("tests/"):] if is_test else rel_dir
                    if src_dir not in (parent, target_dir):
                        findings.append(f'{where}: "{inc}" is internal to {parent}')
                        continue
                target_area = area_of(areas_by_dir, target_dir)
                if target_area is None:
                    findings.append(f'{where}: "{inc}" lies in a folder that is no area')
                    continue
                if allowed is not None and target_area not in allowed:
                    own_layer = layer_of(areas[owner]["dir"])
                    their_layer = layer_of(areas[target_area]["dir"])
                    if own_layer is not None and their_layer is not None and their_layer > own_layer:
                        why = f"points up from {LAYER_NAMES[own_layer]} to {LAYER_NAMES[their_layer]}"
                    else:
                        why = f"{target_area} is not a dependency of {owner}"
                    findings.append(f'{where}: "{inc}" {why}')
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--areas", required=True)
    args = parser.parse_args()
    if not os.path.isfile(args.areas):
        print(f"check_layers: the area map {args.areas} is missing; configure the build first.", file=sys.stderr)
        return 2
    areas = read_areas(args.areas)
    findings = check(os.path.abspath(args.root), areas)
    for line in findings:
        print(line)
    if findings:
        print(f"check_layers: {len(findings)} finding(s); see LAYOUT rules in the README.", file=sys.stderr)
        return 1
    print(f"check_layers: {len(areas)} areas, includes keep the layers.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
