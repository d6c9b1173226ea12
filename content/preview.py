#!/usr/bin/python3
"""Draws level assets from generated data (a quick look without the game).

  preview.py DATA OUT.png Car-1 W1S17 ...   # one tile per asset, in a grid
"""
import math
import os
import plistlib
import re
import sys

from PIL import Image, ImageDraw

_num = re.compile(r"-?[0-9.]+(?:e-?[0-9]+)?")


def nums(s):
    return [float(v) for v in _num.findall(s or "")]


class Sheets:
    def __init__(self, data):
        self.data = data
        self.cache = {}

    def frame(self, image, name):
        path = os.path.join(self.data, "res/hd", image)
        if path not in self.cache:
            with open(path[:-4] + ".plist", "rb") as f:
                pl = plistlib.load(f)
            self.cache[path] = (Image.open(path).convert("RGBA"), pl["frames"])
        img, frames = self.cache[path]
        x, y, w, h = nums(frames[name]["frame"])
        return img.crop((int(x), int(y), int(x + w), int(y + h)))


def draw_nodes(canvas, sheets, children, origin, parent_size, scale, flip_h):
    for d in children:
        ux, uy = nums(d.get("generalPosition", "{0, 0}"))
        pw, ph = parent_size
        x = origin[0] + 750 * ux + pw * 0.5
        y = origin[1] + ph - 1334 * uy - ph * 0.5
        sx, sy = nums(d.get("scale", "{1, 1}")) or (1, 1)
        w, h = (nums(d["size"]) if "size" in d else (0, 0))
        ax, ay = nums(d.get("anchor", "{0.5, 0.5}"))
        ay = 1 - ay
        if d.get("nodeType") == "LHSprite" and d.get("spriteName"):
            img = sheets.frame(d["imageFileName"], d["spriteName"])
            w, h = img.size
            img = img.resize((max(1, int(w * abs(sx) * scale)), max(1, int(h * abs(sy) * scale))))
            a = float(d.get("alpha", 255)) / 255.0
            if a < 1:
                img.putalpha(img.getchannel("A").point(lambda v: int(v * a)))
            rot = float(d.get("rotation", 0))
            if rot:
                img = img.rotate(-rot, expand=True, resample=Image.BICUBIC)
            px = (x * scale) - img.width / 2
            py = flip_h - (y * scale) - img.height / 2
            canvas.alpha_composite(img, (int(px), int(py))) if 0 <= px < canvas.width and 0 <= py < canvas.height else \
                canvas.paste(img, (int(px), int(py)), img)
        kids = d.get("children")
        if kids:
            bl = (x - ax * w * sx, y - ay * h * sy)
            draw_nodes(canvas, sheets, kids, bl, (w, h), scale, flip_h)


def render(data, name, box, sheets):
    with open(os.path.join(data, "res", name + ".lhasset.plist"), "rb") as f:
        asset = plistlib.load(f)
    kids = asset["children"]
    # extent: NodeData if present, else a box around the origin
    ext = None
    for d in kids:
        if d.get("name") == "NodeData":
            w, h = nums(d["size"])
            ext = (0, 0, w * 1.13, h * 1.05)
    if ext is None and name.startswith(("Car-", "Poli-")):
        ext = (-80, -80, 80, 80)
    elif ext is None:
        ext = (-375, -667, 375, 667)
    w, h = ext[2] - ext[0], ext[3] - ext[1]
    scale = min(box / w, box / h)
    canvas = Image.new("RGBA", (box, box), (40, 44, 52, 255))
    ordered = sorted(kids, key=lambda d: d.get("zOrder", 0))
    draw_nodes(canvas, sheets, ordered, (-ext[0], -ext[1]), (0, 0), scale, h * scale)
    return canvas


def main():
    data, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    box = 360 if len(names) > 4 else 900
    cols = min(len(names), 6)
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * box, rows * box), (20, 20, 20, 255))
    sheets = Sheets(data)
    for i, n in enumerate(names):
        sheet.paste(render(data, n, box, sheets), ((i % cols) * box, (i // cols) * box))
    sheet.convert("RGB").save(out)


if __name__ == "__main__":
    main()
