#!/usr/bin/env python3
"""Runs driftgame --validate on a copy of the game data with one fault put in, and expects a
non-zero exit status and the problem line that names the fault.

  validate_mutated.py DRIFTGAME DATA delete PATH
  validate_mutated.py DRIFTGAME DATA delete-shape-texture PATH
  validate_mutated.py DRIFTGAME DATA remove-frame FRAME
  validate_mutated.py DRIFTGAME DATA remove-level-frame ASSET
  validate_mutated.py DRIFTGAME DATA stop-animation PATTERN   (the first piece res/PATTERN.lhasset.plist
                                                              that holds an animation, in name order)
  validate_mutated.py DRIFTGAME DATA dangle-camera SCENE
"""
import glob
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile


def link_tree(src, dst):
    # Hard links keep the copy cheap; a file that gets changed is unlinked first.
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for f in files:
            a, b = os.path.join(root, f), os.path.join(dst, rel, f)
            try:
                os.link(a, b)
            except OSError:
                shutil.copy2(a, b)


def sheets(data):
    folder = os.path.join(data, "res", "hd")
    for n in range(1, 17):
        path = os.path.join(folder, "SpriteSheet%d.plist" % n)
        if os.path.exists(path):
            yield n, path


def rewrite_without(path, frame):
    with open(path, "rb") as f:
        atlas = plistlib.load(f)
    del atlas["frames"][frame]
    os.unlink(path)
    with open(path, "wb") as f:
        plistlib.dump(atlas, f, sort_keys=True)


def remove_frame(data, frame):
    for n, path in sheets(data):
        with open(path, "rb") as f:
            if frame in plistlib.load(f).get("frames", {}):
                rewrite_without(path, frame)
                return 'frame "%s": in no sprite sheet cached at launch' % frame
    sys.exit("no sheet holds the frame %s" % frame)


def level_sprites(node):
    for child in node.get("children", []):
        if child.get("nodeType") == "LHSprite" and child.get("spriteName"):
            yield child
        yield from level_sprites(child)


def remove_level_frame(data, asset):
    # A frame only this piece's sprites use (not one the code names as well).
    file = "res/%s.lhasset.plist" % asset
    with open(os.path.join(data, file), "rb") as f:
        root = plistlib.load(f)
    for sprite in level_sprites(root):
        frame, image = sprite["spriteName"], sprite["imageFileName"]
        if frame.startswith(("Coin", "CoinL", "Bird", "Poli", "exdliss", "items")):
            continue
        sheet = "res/hd/" + image.rsplit(".", 1)[0] + ".plist"
        rewrite_without(os.path.join(data, sheet), frame)
        return '%s: sprite "%s" uses the frame "%s", which is not in %s' % (
            file, sprite.get("name", ""), frame, sheet)
    sys.exit("%s has no sprite to break" % file)


def all_nodes(node):
    for child in node.get("children", []):
        yield child
        yield from all_nodes(child)


def rewrite(data, file, change):
    path = os.path.join(data, file)
    with open(path, "rb") as f:
        root = plistlib.load(f)
    expected = change(root)
    os.unlink(path)
    with open(path, "wb") as f:
        plistlib.dump(root, f, sort_keys=False)
    return expected


def stop_animation(data, pattern):
    # The first animation of a piece gets 0 frames per second, which the loader refuses.
    for path in sorted(glob.glob(os.path.join(data, "res", pattern + ".lhasset.plist"))):
        with open(path, "rb") as f:
            root = plistlib.load(f)
        for node in all_nodes(root):
            if node.get("animations"):
                file = "res/" + os.path.basename(path)
                return rewrite(data, file, lambda r: break_first_animation(r, file))
    sys.exit("no piece res/%s.lhasset.plist has an animation" % pattern)


def break_first_animation(root, file):
    for node in all_nodes(root):
        for animation in node.get("animations", []):
            animation["fps"] = 0.0
            return '%s: loader: ERROR: Animation "%s" of "%s" has 0 frames per second over %g frames; ' \
                   'it is left out.' % (file, animation["name"], node["name"], animation["totalFrames"])


def dangle_camera(data, scene):
    file = "res/%s.lhplist" % scene

    def change(root):
        for node in all_nodes(root):
            if node.get("nodeType") == "LHCamera":
                node["followedNodeUUID"] = "no-such-node"
                return '%s: node "%s" follows the uuid "no-such-node", which no node of the file has' % (
                    file, node["name"])
        sys.exit("%s has no camera" % file)
    return rewrite(data, file, change)


def main():
    driftgame, data, action, arg = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="validate-") as tmp:
        copy = os.path.join(tmp, "data")
        link_tree(data, copy)
        exact = True
        if action == "delete":
            os.unlink(os.path.join(copy, arg))
            expected = arg + ": missing"
        elif action == "delete-shape-texture":
            # Named by a level's textured shape, not by the code: the level's line says so.
            os.unlink(os.path.join(copy, arg))
            expected = " names the texture %s, which cannot be loaded" % arg
            exact = False
        elif action == "remove-frame":
            expected = remove_frame(copy, arg)
        elif action == "remove-level-frame":
            expected = remove_level_frame(copy, arg)
        elif action == "stop-animation":
            expected = stop_animation(copy, arg)
        elif action == "dangle-camera":
            expected = dangle_camera(copy, arg)
        else:
            sys.exit("unknown action " + action)
        run = subprocess.run([driftgame, "--validate", "--data", copy, "--save-dir", os.path.join(tmp, "save")],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines = run.stdout.splitlines()
    ok = run.returncode != 0 and any(l == expected if exact else l.endswith(expected) for l in lines)
    if not ok:
        print("exit status %d; expected a non-zero status and the line:\n  %s" % (run.returncode, expected))
        print("stdout was:\n" + run.stdout[-4000:])
        print("stderr tail:\n" + run.stderr[-2000:])
        return 1
    print("ok: " + expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
