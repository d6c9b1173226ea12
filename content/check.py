#!/usr/bin/python3
"""Self-check of the generator: two runs into two fresh folders must give the same bytes, and
the output must hold every name of the inventory (files, frames in cached sheets, nodes, texts)."""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import names_check  # noqa: E402


def tree(root):
    files = []
    for d, _dirs, names in os.walk(root):
        for n in names:
            files.append(os.path.relpath(os.path.join(d, n), root))
    return sorted(files)


def main():
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        for out in (a, b):
            subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--out", out], check=True)
        fa, fb = tree(a), tree(b)
        problems = []
        if fa != fb:
            problems += ["only in one run: %s" % n for n in sorted(set(fa) ^ set(fb))]
        for n in sorted(set(fa) & set(fb)):
            if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False):
                problems.append("differs: %s" % n)
        if not fa:
            problems.append("no files generated")
        problems += names_check.check(a)
        for p in problems:
            print(p)
        print("%d files, %d problems" % (len(fa), len(problems)))
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
