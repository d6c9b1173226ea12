#!/usr/bin/python3
"""Generates all game data into the output folder, deterministically."""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

sys.dont_write_bytecode = True
from gen import sheets, cars, pieces, scenes, popups, races, texts, fonts, effects, sounds, spine  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--jobs", type=int, default=2, help="worker processes")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    t0 = time.time()

    def step(name, fn):
        t = time.time()
        fn()
        if args.verbose:
            print("%-10s %.2fs" % (name, time.time() - t))

    step("register", sheets.register)
    step("sheets", lambda: sheets.write(out, args.jobs))
    step("cars", lambda: cars.write(out))
    step("pieces", lambda: pieces.write(out))
    step("scenes", lambda: scenes.write(out))
    step("popups", lambda: popups.write(out))
    step("races", lambda: races.write(out))
    step("texts", lambda: texts.write(out))
    step("fonts", lambda: fonts.write(out))
    step("effects", lambda: effects.write(out))
    step("spine", lambda: spine.write(out))
    step("sounds", lambda: sounds.write(out, args.jobs))
    if args.verbose:
        print("total      %.2fs" % (time.time() - t0))


if __name__ == "__main__":
    main()
