#!/usr/bin/python3
"""Checks the #include lines of engine/, platform/, game/ and relay/ against the layer rules and
prints one line per breach ("file:line: includes X: rule"). Exit status 1 when there is one.

usage: check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

SDL = re.compile(r"^SDL2?[/_.]|^SDL$")
# folder -> [(what it may not include, why)]
RULES = {
    "engine": [("game/", "the engine never includes game code"),
               ("platform/", "the engine never includes the platform stand-ins"),
               ("desktop/", "the engine never includes the desktop host")],
    "platform": [("game/", "the platform stand-ins never include game code"),
                 ("desktop/", "the platform stand-ins never include the desktop host"),
                 (SDL, "only the engine and the desktop host use SDL")],
    "game": [("desktop/", "the game never includes the desktop host"),
             (SDL, "only the engine and the desktop host use SDL")],
    "relay": [(prefix, "the relay stands alone: it knows no game, engine, platform or host code")
              for prefix in ("game/", "engine/", "platform/", "desktop/")],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def breaks(name, rule):
    return rule.search(name) if hasattr(rule, "search") else name.startswith(rule)


def main():
    root = sys.argv[1]
    breaches = 0
    for folder, rules in RULES.items():
        for base, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, file)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        for rule, why in rules:
                            if breaks(m.group(1), rule):
                                print("%s:%d: includes %s: %s" % (os.path.relpath(path, root), number, m.group(1), why))
                                breaches += 1
    print("layers: %d breach%s" % (breaches, "" if breaches == 1 else "es"))
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
