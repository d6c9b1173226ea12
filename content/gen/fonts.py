"""Fonts copied from Debian packages to the names the game loads."""
import shutil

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
    for name, src in sorted(FONTS.items()):
        dst = "%s/%s" % (out, name)
        util.ensure_dir(dst)
        with open(src, "rb") as f:
            data = f.read()
        util.write_bytes(dst, data)
