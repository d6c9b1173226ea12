"""Ground tiles, obstacles, pickups and police art for the terrain pieces."""
import math

from .draw import Canvas, shade, hsv, star
from . import util
from .art import GOLD, WHITE, BLACK, RED, BLUE

TILE = 256
GRASS = (88, 156, 70, 255)
SAND = (214, 190, 130, 255)
ASPHALT = (70, 72, 78, 255)
WATER = (50, 120, 200, 255)


def _noise(c, w, h, col, seed, n=90, rmax=6):
    r = util.rng("noise", seed)
    for _ in range(n):
        x, y = r.uniform(0, w), r.uniform(0, h)
        rr = r.uniform(1, rmax)
        k = r.uniform(-0.12, 0.12)
        c.circle(x, y, rr, fill=shade(col, k))


def ground(kind):
    def f(w, h):
        col = {"grass": GRASS, "sand": SAND, "asphalt": ASPHALT, "dirt": (150, 110, 70, 255),
               "snow": (232, 238, 246, 255)}[kind]
        c = Canvas(w, h, bg=col)
        # noise that wraps: mirror the dots near the edges
        r = util.rng("ground", kind)
        for _ in range(160):
            x, y = r.uniform(0, w), r.uniform(0, h)
            rr = r.uniform(1, 5)
            k = r.uniform(-0.1, 0.1)
            for dx in (-w, 0, w):
                for dy in (-h, 0, h):
                    c.circle(x + dx, y + dy, rr, fill=shade(col, k))
        if kind == "grass":
            for _ in range(40):
                x, y = r.uniform(0, w), r.uniform(0, h)
                c.line([(x, y), (x + r.uniform(-3, 3), y - r.uniform(4, 9))], shade(col, 0.2), 1)
        return c.done()
    return f


def road(kind):
    """Road tiles: "v" vertical, "x" crossing; horizontal ones are rotated sprites."""
    def f(w, h):
        c = Canvas(w, h)
        if kind == "v":
            c.rect((w * 0.1, 0, w * 0.9, h), fill=(200, 200, 200, 255))
            c.rect((w * 0.13, 0, w * 0.87, h), fill=ASPHALT)
            _noise(c, w * 0.7, h, ASPHALT, "roadv", 60, 3)
            for i in range(4):
                y = i * h / 4 + h / 16
                c.rect((w / 2 - 4, y, w / 2 + 4, y + h / 8), fill=(240, 220, 80, 255))
        else:
            c.rect((w * 0.1, 0, w * 0.9, h), fill=(200, 200, 200, 255))
            c.rect((0, h * 0.1, w, h * 0.9), fill=(200, 200, 200, 255))
            c.rect((w * 0.13, 0, w * 0.87, h), fill=ASPHALT)
            c.rect((0, h * 0.13, w, h * 0.87), fill=ASPHALT)
            for i in range(6):
                x = w * 0.2 + i * w * 0.11
                c.rect((x, h * 0.14, x + w * 0.06, h * 0.24), fill=WHITE)
        return c.done()
    return f


def pond(seed):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("pond", seed)
        pts = []
        for i in range(24):
            a = i * math.pi * 2 / 24
            k = r.uniform(0.78, 1.0)
            pts.append((w / 2 + math.cos(a) * w * 0.48 * k, h / 2 + math.sin(a) * h * 0.48 * k))
        c.poly(pts, fill=SAND)
        inner = [(w / 2 + (x - w / 2) * 0.88, h / 2 + (y - h / 2) * 0.88) for x, y in pts]
        c.poly(inner, fill=WATER)
        for i in range(8):
            x, y = r.uniform(w * 0.3, w * 0.7), r.uniform(h * 0.3, h * 0.7)
            c.arc((x - 14, y - 5, x + 14, y + 5), 200, 340, (200, 230, 255, 200), 2)
        return c.done()
    return f


def sand_patch(seed):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("sand", seed)
        pts = []
        for i in range(20):
            a = i * math.pi * 2 / 20
            k = r.uniform(0.7, 1.0)
            pts.append((w / 2 + math.cos(a) * w * 0.48 * k, h / 2 + math.sin(a) * h * 0.48 * k))
        c.poly(pts, fill=SAND)
        _noise(c, w, h, SAND, "sp%s" % seed, 30, 3)
        return c.done()
    return f


def tree(seed, col=(40, 120, 50, 255)):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("tree", seed)
        c.circle(w / 2 + 5, h / 2 + 6, w * 0.42, fill=(0, 0, 0, 70))
        for i in range(7):
            a = i * math.pi * 2 / 7 + r.uniform(0, 0.5)
            c.circle(w / 2 + math.cos(a) * w * 0.18, h / 2 + math.sin(a) * h * 0.18,
                     w * r.uniform(0.2, 0.26), fill=shade(col, r.uniform(-0.2, 0.1)))
        c.circle(w / 2, h / 2, w * 0.22, fill=shade(col, 0.15))
        return c.done()
    return f


def rock(col=(130, 130, 135, 255)):
    def f(w, h):
        c = Canvas(w, h)
        pts = [(w * 0.2, h * 0.1), (w * 0.7, h * 0.05), (w * 0.95, h * 0.45), (w * 0.8, h * 0.92),
               (w * 0.3, h * 0.95), (w * 0.05, h * 0.55)]
        c.poly(pts, fill=shade(col, -0.3))
        c.poly([(x * 0.9 + w * 0.04, y * 0.9 + h * 0.02) for x, y in pts], fill=col)
        c.poly([(w * 0.3, h * 0.2), (w * 0.6, h * 0.18), (w * 0.5, h * 0.4)], fill=shade(col, 0.3))
        return c.done()
    return f


def house(seed):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("house", seed)
        roof = hsv(r.uniform(0, 1), r.uniform(0.3, 0.7), r.uniform(0.45, 0.8))
        c.rect((6, 8, w, h), fill=(0, 0, 0, 80), radius=4)
        c.rect((0, 0, w - 6, h - 8), fill=shade(roof, -0.3), radius=4)
        c.poly([(4, 4), (w - 10, 4), (w / 2 - 3, (h - 8) / 2)], fill=roof)
        c.poly([(4, h - 12), (w - 10, h - 12), (w / 2 - 3, (h - 8) / 2)], fill=shade(roof, -0.15))
        c.poly([(4, 4), (w / 2 - 3, (h - 8) / 2), (4, h - 12)], fill=shade(roof, 0.1))
        c.poly([(w - 10, 4), (w / 2 - 3, (h - 8) / 2), (w - 10, h - 12)], fill=shade(roof, -0.05))
        if r.random() < 0.5:
            c.rect((w * 0.65, h * 0.15, w * 0.75, h * 0.28), fill=(120, 60, 50, 255))
        return c.done()
    return f


def container(col):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=shade(col, -0.3), radius=2)
        c.rect((2, 2, w - 2, h - 2), fill=col, radius=2)
        for i in range(1, 12):
            y = h * i / 12
            c.line([(3, y), (w - 3, y)], shade(col, -0.2), 1.5)
        return c.done()
    return f


def block(col=(170, 90, 60, 255)):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=shade(col, -0.35), radius=3)
        c.rect((3, 3, w - 3, h - 3), fill=col, radius=3)
        c.line([(3, h / 2), (w - 3, h / 2)], shade(col, -0.3), 2)
        c.line([(w / 2, 3), (w / 2, h / 2)], shade(col, -0.3), 2)
        return c.done()
    return f


def glass(col=(160, 220, 250, 200)):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=(90, 100, 110, 255))
        c.rect((2, 2, w - 2, h - 2), fill=col)
        c.line([(w * 0.2, h * 0.2), (w * 0.35, h * 0.8)], (255, 255, 255, 220), 2)
        return c.done()
    return f


def barrier():
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=(240, 240, 240, 255), radius=3)
        for i in range(0, int(w), 20):
            c.poly([(i, 0), (i + 10, 0), (i + 10 - h, h), (i - h, h)], fill=RED)
        return c.done()
    return f


def rails():
    def f(w, h):
        c = Canvas(w, h)
        for i in range(8):
            y = i * h / 8 + 4
            c.rect((4, y, w - 4, y + 12), fill=(110, 80, 50, 255))
        c.rect((w * 0.25, 0, w * 0.25 + 6, h), fill=(170, 170, 180, 255))
        c.rect((w * 0.75 - 6, 0, w * 0.75, h), fill=(170, 170, 180, 255))
        return c.done()
    return f


def train():
    def f(w, h):
        c = Canvas(w, h)
        cars = 4
        seg = h / cars
        for i in range(cars):
            col = (200, 40, 40, 255) if i == 0 else (60, 90, 160, 255)
            c.rect((2, i * seg + 3, w - 2, (i + 1) * seg - 3), fill=shade(col, -0.3), radius=8)
            c.rect((5, i * seg + 6, w - 5, (i + 1) * seg - 6), fill=col, radius=6)
            for k in range(3):
                y = i * seg + 16 + k * (seg - 32) / 2
                c.rect((w * 0.25, y, w * 0.75, y + 8), fill=(220, 230, 240, 255), radius=2)
        c.rect((w * 0.2, 4, w * 0.8, 14), fill=(255, 240, 150, 255), radius=3)
        return c.done()
    return f


def fan():
    def f(w, h):
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.48, fill=(60, 60, 70, 255))
        for i in range(3):
            a = i * math.pi * 2 / 3
            p = [(w / 2, h / 2)]
            for t in (a - 0.35, a + 0.35):
                p.append((w / 2 + math.cos(t) * w * 0.44, h / 2 + math.sin(t) * h * 0.44))
            c.poly(p, fill=(210, 210, 220, 255))
        c.circle(w / 2, h / 2, w * 0.1, fill=(240, 200, 40, 255))
        return c.done()
    return f


def arrow_strip(col=(250, 220, 60, 200)):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=(40, 40, 50, 160), radius=8)
        for i in range(3):
            y = h * (0.75 - i * 0.28)
            c.poly([(w * 0.2, y), (w / 2, y - h * 0.2), (w * 0.8, y), (w * 0.8, y + h * 0.08),
                    (w / 2, y - h * 0.12), (w * 0.2, y + h * 0.08)], fill=col)
        return c.done()
    return f


def door(col=(230, 160, 40, 255)):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=shade(col, -0.4), radius=3)
        c.rect((2, 2, w - 2, h - 2), fill=col, radius=3)
        for i in range(0, int(w), 18):
            c.poly([(i, 2), (i + 9, 2), (i + 9 - h * 0.6, h - 2), (i - h * 0.6, h - 2)], fill=BLACK)
        return c.done()
    return f


def door_button(pressed):
    def f(w, h):
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.48, fill=(80, 80, 90, 255))
        col = (60, 200, 80, 255) if pressed else (230, 50, 40, 255)
        c.circle(w / 2, h / 2 + (2 if pressed else 0), w * (0.3 if pressed else 0.36), fill=col)
        if not pressed:
            c.circle(w * 0.42, h * 0.4, w * 0.1, fill=shade(col, 0.4))
        return c.done()
    return f


def pickup(kind):
    def f(w, h):
        c = Canvas(w, h)
        col = (60, 160, 250, 255) if kind == "shield" else (230, 50, 60, 255)
        c.circle(w / 2, h / 2, w * 0.47, fill=(255, 255, 255, 230))
        c.circle(w / 2, h / 2, w * 0.4, fill=col)
        if kind == "shield":
            c.poly([(w * 0.3, h * 0.3), (w * 0.7, h * 0.3), (w * 0.7, h * 0.5), (w / 2, h * 0.75),
                    (w * 0.3, h * 0.5)], fill=WHITE)
        else:
            c.arc((w * 0.28, h * 0.25, w * 0.72, h * 0.7), 180, 360, WHITE, w * 0.1)
            c.line([(w * 0.33, h * 0.47), (w * 0.33, h * 0.7)], WHITE, w * 0.1)
            c.line([(w * 0.67, h * 0.47), (w * 0.67, h * 0.7)], WHITE, w * 0.1)
        return c.done()
    return f


def police(style, frame):
    lights = {1: ((255, 40, 40), (40, 80, 255)), 2: ((40, 80, 255), (255, 40, 40))}
    bodies = {1: (245, 245, 245, 255), 2: (30, 40, 70, 255), 3: (240, 240, 240, 255),
              4: (20, 20, 20, 255), 5: (60, 110, 200, 255), 6: (250, 250, 250, 255)}

    def f(w, h):
        c = Canvas(w, h)
        col = bodies[style]
        for y in (h * 0.2, h * 0.78):
            for x in (0, w - 6):
                c.rect((x, y - 7, x + 6, y + 7), fill=(25, 25, 28, 255), radius=2)
        c.rect((3, 2, w - 3, h - 2), fill=shade(col, -0.35), radius=10)
        c.rect((4, 2, w - 4, h - 4), fill=col, radius=10)
        c.rect((6, h * 0.42, w - 6, h * 0.6), fill=(20, 30, 60, 255) if style != 2 else WHITE)
        c.rect((8, h * 0.24, w - 8, h * 0.36), fill=(45, 70, 105, 255), radius=3)
        c.rect((8, h * 0.66, w - 8, h * 0.76), fill=(45, 70, 105, 255), radius=3)
        a, b = lights[1 if frame % 2 else 2]
        on = 255 if frame in (1, 3) else 170
        c.rect((8, h * 0.45, w / 2 - 1, h * 0.52), fill=a + (on,), radius=2)
        c.rect((w / 2 + 1, h * 0.45, w - 8, h * 0.52), fill=b + (on,), radius=2)
        if frame >= 3:
            c.circle(w / 2, h * 0.485, w * 0.45, fill=(a[0], a[1], a[2], 50))
        return c.done()
    return f


def traffic(seed):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("traffic", seed)
        col = hsv(r.uniform(0, 1), r.uniform(0.2, 0.6), r.uniform(0.5, 0.85))
        for y in (h * 0.2, h * 0.8):
            for x in (0, w - 6):
                c.rect((x, y - 7, x + 6, y + 7), fill=(25, 25, 28, 255), radius=2)
        c.rect((3, 2, w - 3, h - 2), fill=shade(col, -0.35), radius=9)
        c.rect((4, 2, w - 4, h - 4), fill=col, radius=9)
        c.rect((8, h * 0.25, w - 8, h * 0.37), fill=(45, 70, 105, 255), radius=3)
        c.rect((8, h * 0.38, w - 8, h * 0.7), fill=shade(col, 0.15), radius=3)
        c.rect((8, h * 0.72, w - 8, h * 0.8), fill=(45, 70, 105, 255), radius=3)
        return c.done()
    return f


def flag():
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=(255, 255, 255, 60), outline=WHITE, width=3, radius=6)
        for i in range(0, int(w), 16):
            c.rect((i, 0, i + 8, 8), fill=BLACK)
            c.rect((i + 8, 8, i + 16, 16), fill=BLACK)
        return c.done()
    return f
