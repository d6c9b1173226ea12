"""Small drawing kit on top of PIL: every picture is drawn at 3x and scaled down."""
import math

from PIL import Image, ImageDraw, ImageFont

SS = 3
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
_fonts = {}


def _cjk(s):
    return any(0x3000 <= ord(ch) <= 0x9FFF or 0xAC00 <= ord(ch) <= 0xD7AF or 0xFF00 <= ord(ch) <= 0xFFEF
               for ch in s)


def font(px, text=""):
    px = max(6, int(px))
    path = FONT_CJK if _cjk(text) else FONT_BOLD
    if (path, px) not in _fonts:
        _fonts[(path, px)] = ImageFont.truetype(path, px)
    return _fonts[(path, px)]


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), bg)
        self.d = ImageDraw.Draw(self.img)

    def _b(self, box):
        return [v * SS for v in box]

    def rect(self, box, fill=None, outline=None, width=1, radius=0):
        box = self._b(box)
        if box[2] < box[0] or box[3] < box[1]:
            return
        if radius:
            self.d.rounded_rectangle(box, radius=radius * SS, fill=fill, outline=outline,
                                     width=int(width * SS))
        else:
            self.d.rectangle(box, fill=fill, outline=outline, width=int(width * SS))

    def ellipse(self, box, fill=None, outline=None, width=1):
        self.d.ellipse(self._b(box), fill=fill, outline=outline, width=int(width * SS))

    def circle(self, cx, cy, r, **kw):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), **kw)

    def poly(self, pts, fill=None, outline=None, width=1):
        p = [(x * SS, y * SS) for x, y in pts]
        self.d.polygon(p, fill=fill)
        if outline:
            self.d.line(p + [p[0]], fill=outline, width=int(width * SS), joint="curve")

    def line(self, pts, fill, width=1):
        self.d.line([(x * SS, y * SS) for x, y in pts], fill=fill, width=int(width * SS),
                    joint="curve")

    def arc(self, box, start, end, fill, width=1):
        self.d.arc(self._b(box), start, end, fill=fill, width=int(width * SS))

    def text(self, cx, cy, s, px, fill=(255, 255, 255, 255), stroke=None, stroke_w=0):
        f = font(px * SS, s)
        self.d.text((cx * SS, cy * SS), s, font=f, fill=fill, anchor="mm",
                    stroke_width=int(stroke_w * SS), stroke_fill=stroke)

    def fit_text(self, cx, cy, s, max_w, px, **kw):
        while px > 6 and font(px * SS, s).getlength(s) > max_w * SS:
            px -= 1
        self.text(cx, cy, s, px, **kw)

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def shade(c, k):
    """Lighter (k > 0) or darker (k < 0) version of an RGB(A) colour."""
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 255
    if k >= 0:
        f = lambda v: int(v + (255 - v) * k)
    else:
        f = lambda v: int(v * (1 + k))
    return (f(r), f(g), f(b), a)


def star(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def hsv(h, s, v):
    import colorsys
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (int(r * 255), int(g * 255), int(b * 255), 255)
