"""Drawers for the generic pictures: buttons, panels, icons, coins, birds, effects."""
import math

from .draw import Canvas, shade, star, hsv

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
GOLD = (250, 196, 40, 255)
BLUE = (42, 88, 206, 255)
GREEN = (70, 190, 80, 255)
RED = (220, 60, 50, 255)
ORANGE = (245, 140, 30, 255)
PURPLE = (140, 70, 200, 255)
GREY = (120, 128, 140, 255)
DARK = (30, 36, 52, 255)


def button(col, label="", icon=None, text_col=WHITE, radius=None):
    def f(w, h):
        c = Canvas(w, h)
        r = radius if radius is not None else min(w, h) * 0.3
        c.rect((1, 3, w - 1, h - 1), fill=shade(col, -0.45), radius=r)
        c.rect((1, 1, w - 1, h - 4), fill=col, radius=r)
        c.rect((4, 4, w - 4, h * 0.45), fill=shade(col, 0.25), radius=r * 0.7)
        if icon:
            icon(c, w, h)
        if label:
            c.fit_text(w / 2, h / 2 - 1, label, w * 0.82, h * 0.42, fill=text_col,
                       stroke=shade(col, -0.6), stroke_w=max(1, h * 0.03))
        return c.done()
    return f


def panel(col, border=WHITE, radius=30, title_bar=None):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 6, w, h), fill=(0, 0, 0, 90), radius=radius)
        c.rect((0, 0, w - 2, h - 6), fill=col, outline=border, width=5, radius=radius)
        if title_bar:
            c.rect((18, 14, w - 20, 14 + min(90, h * 0.16)), fill=title_bar, radius=radius * 0.6)
        return c.done()
    return f


def bar(col, back=None, radius=None):
    def f(w, h):
        c = Canvas(w, h)
        r = radius if radius is not None else h / 2
        if back:
            c.rect((0, 0, w - 1, h - 1), fill=back, radius=r)
        c.rect((1, 1, w - 2, h - 2), fill=col, radius=r)
        c.rect((3, 2, w - 4, h * 0.45), fill=shade(col, 0.35), radius=r)
        return c.done()
    return f


def solid(col):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=col)
        return c.done()
    return f


def backdrop(top, bottom, stripes=None):
    def f(w, h):
        from PIL import Image
        img = Image.new("RGBA", (w, h))
        px = []
        for y in range(h):
            t = y / max(1, h - 1)
            px.append(tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
        col = Image.new("RGBA", (1, h))
        col.putdata(px)
        img = col.resize((w, h))
        if stripes:
            c = Canvas(w, h)
            for i in range(-4, 12):
                x = i * w / 6
                c.poly([(x, 0), (x + w / 12, 0), (x + w / 12 + h * 0.4, h), (x + h * 0.4, h)],
                       fill=stripes)
            img.alpha_composite(c.done())
        return img
    return f


def text_badge(s, col, text_col=WHITE, radius=None):
    return button(col, s, text_col=text_col, radius=radius)


def transparent():
    def f(w, h):
        return Canvas(w, h).done()
    return f


# --- icons -----------------------------------------------------------------------------

def coin_icon(c, cx, cy, r, col=GOLD, squash=1.0):
    rx = max(1.0, r * squash)
    c.ellipse((cx - rx, cy - r, cx + rx, cy + r), fill=shade(col, -0.3))
    c.ellipse((cx - rx * 0.85, cy - r * 0.85, cx + rx * 0.85, cy + r * 0.85), fill=col)
    if squash > 0.35:
        c.text(cx, cy, "$", r * 1.1, fill=shade(col, -0.4))


def coin(col, frame, big=False):
    def f(w, h):
        c = Canvas(w, h)
        sq = abs(math.cos((frame - 1) * math.pi / 6.0))
        coin_icon(c, w / 2, h / 2, min(w, h) / 2 - 2, col, max(0.12, sq))
        if big:
            c.poly(star(w / 2, h / 2, h * 0.22, h * 0.1), fill=(255, 255, 255, 160))
        return c.done()
    return f


def icon(kind, col=WHITE, bg=None, label=None):
    """A round or square badge with a simple glyph."""
    def f(w, h):
        c = Canvas(w, h)
        m = min(w, h)
        cx, cy = w / 2, h / 2
        if bg:
            c.circle(cx, cy + 2, m / 2 - 2, fill=shade(bg, -0.4))
            c.circle(cx, cy, m / 2 - 3, fill=bg)
        r = m * 0.32
        if kind == "pause":
            c.rect((cx - r * 0.7, cy - r, cx - r * 0.2, cy + r), fill=col, radius=3)
            c.rect((cx + r * 0.2, cy - r, cx + r * 0.7, cy + r), fill=col, radius=3)
        elif kind == "tick":
            c.line([(cx - r, cy), (cx - r * 0.2, cy + r * 0.8), (cx + r, cy - r * 0.8)], col, m * 0.14)
        elif kind == "cross":
            c.line([(cx - r, cy - r), (cx + r, cy + r)], col, m * 0.13)
            c.line([(cx - r, cy + r), (cx + r, cy - r)], col, m * 0.13)
        elif kind == "plus":
            c.line([(cx - r, cy), (cx + r, cy)], col, m * 0.15)
            c.line([(cx, cy - r), (cx, cy + r)], col, m * 0.15)
        elif kind == "coin":
            coin_icon(c, cx, cy, r * 1.2)
        elif kind == "lock":
            c.arc((cx - r * 0.6, cy - r * 1.2, cx + r * 0.6, cy + r * 0.2), 180, 360, col, m * 0.08)
            c.rect((cx - r * 0.85, cy - r * 0.4, cx + r * 0.85, cy + r), fill=col, radius=4)
        elif kind == "star":
            c.poly(star(cx, cy, r * 1.2, r * 0.5), fill=col)
        elif kind == "arrow":
            c.poly([(cx - r, cy - r * 0.4), (cx + r * 0.2, cy - r * 0.4), (cx + r * 0.2, cy - r),
                    (cx + r * 1.1, cy), (cx + r * 0.2, cy + r), (cx + r * 0.2, cy + r * 0.4),
                    (cx - r, cy + r * 0.4)], fill=col)
        elif kind == "down":
            c.poly([(cx - r, cy - r * 0.3), (cx + r, cy - r * 0.3), (cx, cy + r)], fill=col)
        elif kind == "play":
            c.poly([(cx - r * 0.6, cy - r), (cx + r, cy), (cx - r * 0.6, cy + r)], fill=col)
        elif kind == "video":
            c.rect((cx - r, cy - r * 0.6, cx + r * 0.4, cy + r * 0.6), fill=col, radius=4)
            c.poly([(cx + r * 0.4, cy), (cx + r, cy - r * 0.6), (cx + r, cy + r * 0.6)], fill=col)
        elif kind == "gear":
            for i in range(8):
                a = i * math.pi / 4
                c.line([(cx, cy), (cx + r * 1.1 * math.cos(a), cy + r * 1.1 * math.sin(a))], col, m * 0.12)
            c.circle(cx, cy, r * 0.8, fill=col)
            c.circle(cx, cy, r * 0.35, fill=bg or BLACK)
        elif kind == "note":
            c.circle(cx - r * 0.4, cy + r * 0.6, r * 0.35, fill=col)
            c.line([(cx - r * 0.1, cy + r * 0.6), (cx - r * 0.1, cy - r), (cx + r * 0.7, cy - r * 0.6)], col, m * 0.08)
        elif kind == "speaker":
            c.poly([(cx - r, cy - r * 0.35), (cx - r * 0.4, cy - r * 0.35), (cx + r * 0.2, cy - r),
                    (cx + r * 0.2, cy + r), (cx - r * 0.4, cy + r * 0.35), (cx - r, cy + r * 0.35)], fill=col)
            c.arc((cx - r * 0.2, cy - r * 0.7, cx + r * 0.9, cy + r * 0.7), -50, 50, col, m * 0.06)
        elif kind == "home":
            c.poly([(cx, cy - r), (cx + r, cy), (cx + r * 0.7, cy), (cx + r * 0.7, cy + r),
                    (cx - r * 0.7, cy + r), (cx - r * 0.7, cy), (cx - r, cy)], fill=col)
        elif kind == "cart":
            c.rect((cx - r, cy - r * 0.5, cx + r * 0.8, cy + r * 0.4), fill=col, radius=3)
            c.circle(cx - r * 0.6, cy + r * 0.75, r * 0.2, fill=col)
            c.circle(cx + r * 0.5, cy + r * 0.75, r * 0.2, fill=col)
        elif kind == "heart":
            c.circle(cx - r * 0.45, cy - r * 0.2, r * 0.5, fill=col)
            c.circle(cx + r * 0.45, cy - r * 0.2, r * 0.5, fill=col)
            c.poly([(cx - r * 0.93, cy - r * 0.05), (cx + r * 0.93, cy - r * 0.05), (cx, cy + r)], fill=col)
        elif kind == "gift":
            c.rect((cx - r, cy - r * 0.3, cx + r, cy + r), fill=col, radius=3)
            c.rect((cx - r * 1.1, cy - r * 0.7, cx + r * 1.1, cy - r * 0.2), fill=shade(col, -0.2), radius=3)
            c.rect((cx - r * 0.15, cy - r * 0.7, cx + r * 0.15, cy + r), fill=RED)
        elif kind == "share":
            for p in ((cx - r * 0.7, cy), (cx + r * 0.6, cy - r * 0.7), (cx + r * 0.6, cy + r * 0.7)):
                c.circle(p[0], p[1], r * 0.28, fill=col)
            c.line([(cx + r * 0.6, cy - r * 0.7), (cx - r * 0.7, cy), (cx + r * 0.6, cy + r * 0.7)], col, m * 0.06)
        elif kind == "dot":
            c.circle(cx, cy, r * 0.6, fill=col)
        elif kind == "globe":
            c.circle(cx, cy, r, outline=col, width=m * 0.06)
            c.ellipse((cx - r * 0.45, cy - r, cx + r * 0.45, cy + r), outline=col, width=m * 0.05)
            c.line([(cx - r, cy), (cx + r, cy)], col, m * 0.05)
        elif kind == "info":
            c.text(cx, cy, "i", r * 2, fill=col)
        if label:
            c.fit_text(cx, cy, label, w * 0.8, h * 0.42, fill=col, stroke=BLACK, stroke_w=1)
        return c.done()
    return f


def glyph(drawer, size=0.8, x=0.5):
    """A button decoration: another drawer's picture pasted at the button's left or centre."""
    def f(c, w, h):
        from PIL import Image
        from .draw import SS
        side = int(h * size)
        img = drawer(side, side).resize((side * SS, side * SS), Image.LANCZOS)
        c.img.alpha_composite(img, (int((w * x - side / 2) * SS), int((h - side) / 2 * SS)))
    return f


def digit_badge(s, col):
    def f(w, h):
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, min(w, h) / 2 - 2, fill=shade(col, -0.4))
        c.circle(w / 2, h / 2 - 2, min(w, h) / 2 - 4, fill=col)
        c.fit_text(w / 2, h / 2 - 2, s, w * 0.7, h * 0.55, fill=WHITE, stroke=BLACK, stroke_w=2)
        return c.done()
    return f


# --- effects ---------------------------------------------------------------------------

def smoke():
    def f(w, h):
        c = Canvas(w, h)
        for i, (dx, dy, r) in enumerate(((0, 0, 0.42), (-0.15, -0.1, 0.3), (0.15, 0.08, 0.3),
                                         (0.05, -0.18, 0.25))):
            c.circle(w * (0.5 + dx), h * (0.5 + dy), w * r, fill=(235, 235, 235, 70 + i * 15))
        return c.done()
    return f


def flame(col=(255, 170, 60, 255)):
    def f(w, h):
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.45, fill=(col[0], col[1], col[2], 120))
        c.circle(w / 2, h / 2, w * 0.3, fill=(255, 230, 120, 220))
        c.circle(w / 2, h / 2, w * 0.15, fill=WHITE)
        return c.done()
    return f


def bubble(col, frame=0, rings=1):
    def f(w, h):
        c = Canvas(w, h)
        a = 90 + 20 * math.sin(frame)
        c.ellipse((3, 3, w - 3, h - 3), fill=(col[0], col[1], col[2], int(a * 0.5)),
                  outline=(col[0], col[1], col[2], 230), width=4)
        for k in range(rings):
            inset = 10 + ((frame * 7 + k * 14) % 40)
            c.ellipse((inset, inset * h / w, w - inset, h - inset * h / w),
                      outline=(255, 255, 255, 120), width=2)
        c.arc((w * 0.18, h * 0.12, w * 0.6, h * 0.5), 200, 260, (255, 255, 255, 200), 4)
        return c.done()
    return f


def shine_bar():
    def f(w, h):
        c = Canvas(w, h)
        c.poly([(w * 0.3, 0), (w * 0.7, 0), (w * 0.7, h), (w * 0.3, h)], fill=(255, 255, 255, 150))
        c.poly([(w * 0.45, 0), (w * 0.55, 0), (w * 0.55, h), (w * 0.45, h)], fill=(255, 255, 255, 230))
        return c.done()
    return f


def glow(col=(255, 255, 200)):
    def f(w, h):
        c = Canvas(w, h)
        for i in range(10, 0, -1):
            r = w / 2 * i / 10
            c.circle(w / 2, h / 2, r, fill=(col[0], col[1], col[2], int(20 + 12 * (10 - i))))
        return c.done()
    return f


def bird(kind, frame, bat=False):
    cols = {1: (240, 240, 245, 255), 2: (80, 80, 90, 255), 3: (200, 120, 60, 255),
            4: (90, 140, 220, 255)}
    col = (60, 40, 70, 255) if bat else cols.get(kind, WHITE)

    def f(w, h):
        c = Canvas(w, h)
        cx, cy = w / 2, h / 2
        # wing beat: frame 3 is the resting pose (wings folded)
        spread = {1: 1.0, 2: 0.7, 3: 0.25, 4: 0.7, 5: 1.0, 6: 0.5}.get(frame, 0.6)
        up = {1: -0.3, 2: 0.0, 3: 0.0, 4: 0.2, 5: 0.35, 6: 0.1}.get(frame, 0)
        for side in (-1, 1):
            tip = (cx + side * w * 0.48 * spread, cy + h * up)
            c.poly([(cx, cy - h * 0.12), tip, (cx + side * w * 0.12, cy + h * 0.15)],
                   fill=shade(col, -0.15))
        c.ellipse((cx - w * 0.1, cy - h * 0.35, cx + w * 0.1, cy + h * 0.35), fill=col)
        c.circle(cx, cy - h * 0.32, w * 0.08, fill=shade(col, -0.3))
        if not bat:
            c.poly([(cx - w * 0.03, cy - h * 0.42), (cx + w * 0.03, cy - h * 0.42),
                    (cx, cy - h * 0.5)], fill=ORANGE)
        return c.done()
    return f
