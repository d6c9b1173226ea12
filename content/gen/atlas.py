"""Sprite-atlas writer: frames packed into one PNG page per sheet plus its frame list.

The frame list is the conventional format-2 atlas ("frames" with "frame", "offset",
"rotated", "sourceColorRect", "sourceSize"; "metadata" with "format", "textureFileName",
"size"). A frame may also carry "body", the editor body outline read by the level loader.
"""
from PIL import Image

from . import util

PAD = 2


class Frame:
    def __init__(self, name, w, h, draw, body=None):
        self.name = name
        self.w = int(w)
        self.h = int(h)
        self.draw = draw          # callable(w, h) -> RGBA image of exactly (w, h)
        self.body = body
        self.x = self.y = 0


def _pack(frames, width):
    """Shelf packing, tallest first; returns the used height or None when too wide."""
    x = y = shelf = 0
    for f in frames:
        if f.w + PAD > width:
            return None
        if x + f.w + PAD > width:
            y += shelf
            x = shelf = 0
        f.x, f.y = x + PAD // 2, y + PAD // 2
        x += f.w + PAD
        shelf = max(shelf, f.h + PAD)
    return y + shelf


def _pow2(v):
    p = 64
    while p < v:
        p *= 2
    return p


def write_sheet(out, number, frames):
    """Writes res/hd/SpriteSheet<number>.png and .plist; returns {name: (w, h)}."""
    frames = sorted(frames, key=lambda f: (-f.h, -f.w, f.name))
    area = sum((f.w + PAD) * (f.h + PAD) for f in frames)
    width = _pow2(max([f.w + PAD for f in frames] + [int(area ** 0.5)]))
    while True:
        used = _pack(frames, width)
        if used is not None and used <= width * 2:
            break
        width *= 2
    height = _pow2(used)
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    entries = {}
    for f in frames:
        img = f.draw(f.w, f.h)
        if img.size != (f.w, f.h):
            img = img.resize((f.w, f.h), Image.LANCZOS)
        img = img.convert("RGBA")
        page.paste(img, (f.x, f.y))
        # extrude the border into the padding so filtering never samples a neighbour
        page.paste(img.crop((0, 0, f.w, 1)), (f.x, f.y - 1))
        page.paste(img.crop((0, f.h - 1, f.w, f.h)), (f.x, f.y + f.h))
        page.paste(img.crop((0, 0, 1, f.h)), (f.x - 1, f.y))
        page.paste(img.crop((f.w - 1, 0, f.w, f.h)), (f.x + f.w, f.y))
        e = {
            "frame": util.rect(f.x, f.y, f.w, f.h),
            "offset": util.pt(0, 0),
            "rotated": False,
            "sourceColorRect": util.rect(0, 0, f.w, f.h),
            "sourceSize": util.size(f.w, f.h),
        }
        if f.body is not None:
            e["body"] = f.body
        entries[f.name] = e
    tex = "SpriteSheet%d.png" % number
    meta = {"format": 2, "textureFileName": tex, "realTextureFileName": tex,
            "size": util.size(width, height)}
    util.save_png("%s/res/hd/%s" % (out, tex), page)
    util.write_plist("%s/res/hd/SpriteSheet%d.plist" % (out, number),
                     {"frames": entries, "metadata": meta})
    return {f.name: (f.w, f.h) for f in frames}
