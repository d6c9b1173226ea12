"""Writes SpriteSheet1 ... SpriteSheet16 from the frame catalogue."""
from concurrent.futures import ProcessPoolExecutor

from . import atlas, frames, level

SHEETS = range(1, 17)


def register():
    """Fills the level writer's frame table (sheet, size) without drawing anything."""
    cat = frames.build()
    seen = {}
    for name, sheet, w, h, _d, _b in cat:
        if name in seen:
            raise ValueError("frame %s is defined twice" % name)
        seen[name] = (sheet, w, h)
    level.FRAME_SIZES.clear()
    level.FRAME_SIZES.update(seen)
    return cat


def _one(args):
    out, number = args
    cat = frames.build()
    fr = [atlas.Frame(n, w, h, d, b) for n, s, w, h, d, b in cat if s == number]
    atlas.write_sheet(out, number, fr)
    return number


def write(out, jobs=2):
    with ProcessPoolExecutor(max_workers=jobs) as ex:
        # biggest sheets first so the two workers finish together
        order = [4, 2, 3, 16, 6, 5, 7, 8, 1, 12, 13, 10, 14, 15, 9, 11]
        list(ex.map(_one, [(out, n) for n in order]))
