"""Fonts copied from Debian packages to the names the game loads."""
import os

from . import util

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

FONTS = {
    "fonts/VuzeziTR.ttf": DEJAVU + "DejaVuSans-Bold.ttf",   # Latin, Greek, Turkish, Arabic
    "fonts/ru.ttf": DEJAVU + "DejaVuSans-Bold.ttf",         # Cyrillic
    "fonts/chi2.ttf": CJK,
    "fonts/jap.ttf": CJK,
    "fonts/Ko.ttf": CJK,
    "fonts/Not.otf": CJK,
}


def write(out):
    # Several names share one font file: the first name holds the bytes, the others are links
    # to it, so the 19 MB CJK font ships once.
    first = {}
    for name, src in sorted(FONTS.items()):
        dst = "%s/%s" % (out, name)
        util.ensure_dir(dst)
        if src in first:
            target = os.path.relpath(first[src], os.path.dirname(dst))
            if not (os.path.islink(dst) and os.readlink(dst) == target):
                if os.path.lexists(dst):
                    os.remove(dst)
                os.symlink(target, dst)
            continue
        if os.path.islink(dst):
            os.remove(dst)
        with open(src, "rb") as f:
            util.write_bytes(dst, f.read())
        first[src] = dst
