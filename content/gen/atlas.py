"""Sprite-atlas writer: frames packed into one PNG page per sheet plus its frame list.

The frame list is the conventional format-2 atlas ("frames" with "frame", "offset",
"rotated", "sourceColorRect", "sourceSize"; "metadata" with "format", "textureFileName",
"size"). A frame may also carry "body", the editor body outline read by the level loader.
"""
from PIL import Image

from . import util

PAD = 2
# Neither side of a page beyond this: the texture size every phone GPU the game targets draws.
MAX_SIDE = 2048


class Frame:
    def __init__(self, name, w, h, draw, body=None):
        self.name = name
        self.w = int(w)
        self.h = int(h)
        self.draw = draw          # callable(w, h) -> RGBA image of exactly (w, h)
        self.body = body
        self.x = self.y = 0


def _skyline(sizes, width):
    """Bottom-left skyline packing of (w, h) boxes into a page of the given width.
    Returns ([(x, y)] in the order given, used height), or None when a box is too wide."""
    sky = [(0, 0, width)]  # (x, y, w) segments left to right, covering the width
    spots = []
    top = 0
    for w, h in sizes:
        if w > width:
            return None
        best = None  # (box top, x, first segment)
        for i, (x, _y, _w) in enumerate(sky):
            if x + w > width:
                break
            # the box rests on the highest segment under it
            y, j, end = 0, i, x + w
            while sky[j][0] < end:
                y = max(y, sky[j][1])
                j += 1
                if j == len(sky):
                    break
            if best is None or (y + h, x) < best[:2]:
                best = (y + h, x, i)
        box_top, x, i = best
        spots.append((x, box_top - h))
        top = max(top, box_top)
        # the box's top replaces the segments it covers; a cut one keeps its right part
        end = x + w
        j = i
        while j < len(sky) and sky[j][0] + sky[j][2] <= end:
            j += 1
        rest = []
        if j < len(sky) and sky[j][0] < end:
            sx, sy, sw = sky[j]
            rest = [(end, sy, sx + sw - end)]
            j += 1
        sky[i:j] = [(x, box_top, w)] + rest
        # neighbours at one height become one segment
        merged = [sky[0]]
        for seg in sky[1:]:
            if seg[1] == merged[-1][1]:
                merged[-1] = (merged[-1][0], seg[1], merged[-1][2] + seg[2])
            else:
                merged.append(seg)
        sky = merged
    return spots, top


# Orders to try; the page keeps whichever packs smallest.
_ORDERS = (
    lambda f: (-f.h, -f.w, f.name),
    lambda f: (-max(f.w, f.h), -f.w * f.h, f.name),
    lambda f: (-f.w * f.h, f.name),
    lambda f: (-f.w, -f.h, f.name),
)


def layout(frames):
    """Places every frame (sets x, y) on the smallest page found; returns (width, height).
    Pages need not be powers of two: sheets are drawn clamped, without mipmaps."""
    widest = max(f.w for f in frames) + PAD
    side = int(sum((f.w + PAD) * (f.h + PAD) for f in frames) ** 0.5)
    widths = sorted({min(MAX_SIDE, max(widest, side * k // 32)) for k in range(24, 97)})
    best = None
    for order in _ORDERS:
        ranked = sorted(frames, key=order)
        sizes = [(f.w + PAD, f.h + PAD) for f in ranked]
        for width in widths:
            spots, height = _skyline(sizes, width)
            key = (height > MAX_SIDE, width * height, max(width, height), width)
            if best is None or key < best[0]:
                best = (key, width, height, ranked, spots)
    (too_tall, *_), width, height, ranked, spots = best
    if too_tall:
        raise ValueError("frames of %s do not fit on a %d-pixel page" % (frames[0].name, MAX_SIDE))
    for f, (x, y) in zip(ranked, spots):
        f.x, f.y = x + PAD // 2, y + PAD // 2
    return width, height


def write_sheet(out, number, frames):
    """Writes res/hd/SpriteSheet<number>.png and .plist; returns {name: (w, h)}."""
    frames = sorted(frames, key=lambda f: f.name)
    width, height = layout(frames)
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
