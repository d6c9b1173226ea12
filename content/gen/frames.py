"""Every sprite frame, the sheet it lives in, and its drawer.

Frames that code asks for by name sit in the sheets cached at launch (1-8, 12, 13, 16,
and 9 for the second loading scene); sheets 10, 14 and 15 hold scenery that only level
sprites name, and sheet 11 (never drawn by the game) holds one placeholder.
"""
from . import art, cars, terrain_art as ta, util
from .art import (button, panel, bar, icon, digit_badge, text_badge, coin, bird, smoke,
                  flame, bubble, shine_bar, glow, backdrop, transparent, solid,
                  WHITE, BLACK, GOLD, BLUE, GREEN, RED, ORANGE, PURPLE, GREY, DARK)
from .draw import Canvas, shade, hsv, star

CATALOG = []     # (name, sheet, w, h, drawer, body)
LANGS = ["EN", "ES", "IT", "DE", "RU", "FR", "PT", "CN", "JA", "KO", "TW", "AR", "TR", "SW"]


def F(name, sheet, w, h, drawer, body=None):
    CATALOG.append((name, sheet, int(w), int(h), drawer, body))


def coin_body(radius):
    """Sheet body of a coin: dynamic, one solid circle, restitution exactly 0.007."""
    return {"type": 2, "gravityScale": 0.0, "fixedRotation": True, "allowSleep": True,
            "linearDamping": 3.0, "angularDamping": 0.0, "bullet": False,
            "shapes": [{"name": "coin", "shapeID": 7, "density": 0.1, "friction": 0.0,
                        "restitution": 0.007, "sensor": False, "category": 1, "mask": 65535,
                        "radius": float(radius), "center": "{0, 0}"}]}


def logo(text, sub="", col=ORANGE):
    def f(w, h):
        c = Canvas(w, h)
        c.poly([(w * 0.05, h * 0.2), (w * 0.95, h * 0.08), (w * 0.9, h * 0.8), (w * 0.1, h * 0.9)],
               fill=shade(col, -0.45))
        c.poly([(w * 0.07, h * 0.18), (w * 0.93, h * 0.1), (w * 0.88, h * 0.74), (w * 0.12, h * 0.84)],
               fill=col)
        c.fit_text(w / 2, h * 0.42, text, w * 0.78, h * 0.42, fill=WHITE, stroke=BLACK, stroke_w=3)
        if sub:
            c.fit_text(w / 2, h * 0.7, sub, w * 0.6, h * 0.14, fill=(255, 240, 200, 255))
        return c.done()
    return f


def nitro_frame(i):
    def f(w, h):
        c = Canvas(w, h)
        for k in range(12):
            import math
            a = k * math.pi / 6 + i * 0.37
            on = ((k + i) % 12) < 5
            col = (255, 150 + 5 * k, 40, 255) if on else (255, 255, 255, 60)
            c.circle(w / 2 + math.cos(a) * w * 0.36, h / 2 + math.sin(a) * h * 0.36, w * 0.07, fill=col)
        c.poly([(w * 0.45, h * 0.25), (w * 0.6, h * 0.25), (w * 0.52, h * 0.45), (w * 0.62, h * 0.45),
                (w * 0.4, h * 0.78), (w * 0.47, h * 0.52), (w * 0.38, h * 0.52)], fill=(255, 220, 60, 255))
        return c.done()
    return f


def wheel_frame(i, n, col):
    def f(w, h):
        import math
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.45, outline=(255, 255, 255, 80), width=w * 0.08)
        a0 = i * 360.0 / n
        c.arc((w * 0.05, h * 0.05, w * 0.95, h * 0.95), a0, a0 + 100, col, w * 0.09)
        return c.done()
    return f


def clock_frame(i):
    def f(w, h):
        import math
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.46, fill=WHITE, outline=DARK, width=4)
        a = math.radians(-90 + i * 360 / 7.0)
        c.line([(w / 2, h / 2), (w / 2 + math.cos(a) * w * 0.33, h / 2 + math.sin(a) * h * 0.33)], RED, 4)
        c.line([(w / 2, h / 2), (w / 2, h * 0.26)], DARK, 4)
        return c.done()
    return f


def avatar(i, selected):
    def f(w, h):
        c = Canvas(w, h)
        r = util.rng("avatar", i)
        bg = hsv(i / 36.0, 0.5, 0.85)
        c.rect((2, 2, w - 2, h - 2), fill=bg, outline=GOLD if selected else WHITE,
               width=6 if selected else 3, radius=16)
        skin = [(250, 220, 190, 255), (220, 170, 130, 255), (160, 110, 80, 255), (110, 75, 50, 255)][i % 4]
        hair = hsv(r.uniform(0, 1), 0.6, r.uniform(0.2, 0.7))
        c.ellipse((w * 0.25, h * 0.62, w * 0.75, h * 1.05), fill=hsv(i * 0.27, 0.7, 0.7))
        c.circle(w / 2, h * 0.45, w * 0.22, fill=skin)
        c.arc((w * 0.27, h * 0.2, w * 0.73, h * 0.62), 180, 360, hair, w * 0.1)
        c.circle(w * 0.42, h * 0.45, w * 0.03, fill=BLACK)
        c.circle(w * 0.58, h * 0.45, w * 0.03, fill=BLACK)
        if i % 3 == 0:
            c.rect((w * 0.3, h * 0.39, w * 0.7, h * 0.47), fill=(20, 20, 20, 200), radius=3)
        return c.done()
    return f


def gift_box(i, open_k=0.0):
    def f(w, h):
        c = Canvas(w, h)
        col = hsv(i * 0.13, 0.7, 0.9)
        lid = h * 0.28 - open_k * h * 0.2
        if open_k > 0:
            c.circle(w / 2, h * 0.45, w * 0.35 * open_k, fill=(255, 240, 150, int(200 * open_k)))
        c.rect((w * 0.12, h * 0.42, w * 0.88, h * 0.95), fill=col, radius=6)
        c.rect((w * 0.06, lid, w * 0.94, lid + h * 0.16), fill=shade(col, -0.2), radius=6)
        c.rect((w * 0.44, lid, w * 0.56, h * 0.95), fill=GOLD)
        return c.done()
    return f


def part_icon(i):
    def f(w, h):
        import math
        c = Canvas(w, h)
        c.rect((2, 2, w - 2, h - 2), fill=(40, 50, 80, 255), outline=WHITE, width=3, radius=14)
        col = [(255, 80, 80), (255, 160, 40), (240, 230, 60), (80, 220, 90), (60, 200, 230),
               (80, 120, 250), (170, 90, 240), (240, 90, 200), (200, 200, 200), (255, 255, 255),
               (255, 120, 60), (130, 250, 160), (110, 160, 255), (255, 210, 120)][(i - 1) % 14]
        if i == 1:
            icon("cross", (200, 200, 200, 255))(w, h)
            c.line([(w * 0.3, h * 0.3), (w * 0.7, h * 0.7)], (200, 200, 200, 255), 6)
            c.line([(w * 0.3, h * 0.7), (w * 0.7, h * 0.3)], (200, 200, 200, 255), 6)
        else:
            for k in range(9):
                a = k * 0.7 + i
                rr = w * (0.12 + 0.03 * (k % 3))
                c.circle(w / 2 + math.cos(a) * w * 0.2, h / 2 + math.sin(a) * h * 0.2, rr,
                         fill=col + (150 + 10 * k,))
        return c.done()
    return f


def checker_icon(w, h):
    c = Canvas(w, h)
    c.rect((2, 2, w - 2, h - 2), fill=WHITE, radius=6)
    n = 4
    for i in range(n):
        for j in range(n):
            if (i + j) % 2 == 0:
                c.rect((4 + i * (w - 8) / n, 4 + j * (h - 8) / n, 4 + (i + 1) * (w - 8) / n, 4 + (j + 1) * (h - 8) / n), fill=BLACK)
    return c.done()


def stamp(text, col):
    def f(w, h):
        c = Canvas(w, h)
        # A light disc under the rings, so the red reads on the blue score card.
        c.circle(w / 2, h / 2, w * 0.46, fill=(255, 255, 255, 215), outline=col, width=6)
        c.circle(w / 2, h / 2, w * 0.38, outline=col, width=3)
        c.fit_text(w / 2, h / 2, text, w * 0.7, h * 0.24, fill=col)
        return c.done()
    return f


def with_sign(base, sign, size=0.75, at=(0.5, 0.5)):
    """base with the picture sign on it, size a share of its height, its centre at the shares
    `at` of the width and height (y down)."""
    def f(w, h):
        img = base(w, h)
        side = int(h * size)
        img.alpha_composite(sign(side, side), (int(w * at[0] - side / 2), int(h * at[1] - side / 2)))
        return img
    return f


def veil(col, stripe):
    def f(w, h):
        c = Canvas(w, h)
        c.rect((0, 0, w, h), fill=col)
        for k in range(-h, w, 24):
            c.poly([(k, h), (k + 8, h), (k + 8 + h, 0), (k + h, 0)], fill=stripe)
        return c.done()
    return f


def switch(state, col):
    """A wide blue bar with the on/off state as a small button at its right end."""
    def f(w, h):
        from PIL import Image
        from .draw import SS
        c = Canvas(w, h)
        c.rect((1, 3, w - 1, h - 1), fill=(10, 20, 50, 255), radius=h * 0.3)
        c.rect((1, 1, w - 1, h - 4), fill=(42, 88, 206, 255), radius=h * 0.3)
        kw, kh = int(h * 1.6), h - 12
        knob = button(col, state)(kw, kh)
        c.img.alpha_composite(knob.resize((kw * SS, kh * SS), Image.LANCZOS), ((w - kw - 6) * SS, 6 * SS))
        return c.done()
    return f


def build():
    CATALOG.clear()
    # ---- sheet 1: loading, overlay, run HUD and tutorial --------------------------------
    F("Logo2", 1, 520, 280, logo("DRIFT", "road rush"))
    F("LogoN-1", 1, 440, 220, logo("DRIFT"))
    for n in (5, 8, 9, 10, 11, 12, 13):
        sub = {5: "ДРИФТ", 8: "漂移", 9: "ドリフト", 10: "드리프트", 11: "漂移", 12: "دريفت", 13: "DRİFT"}[n]
        F("LogoN-1-%d" % n, 1, 440, 220, logo("DRIFT", ""))
        F("LogoN-2-%d" % n, 1, 300, 80, text_badge(sub, DARK))
    for i in range(1, 18):
        F("Nitro%d" % i, 1, 160, 160, nitro_frame(i))
    F("hashtagName", 1, 320, 56, text_badge("#DriftRoad", BLUE))
    F("new-gui-export-6_0005_Layer-59", 1, 620, 200, panel((20, 30, 60, 230), radius=24))
    for t in (1, 2):
        for k in (1, 2):
            F("Tip%d-%d" % (t, k), 1, 150, 150,
              icon(["coin", "star", "arrow", "lock"][(t - 1) * 2 + k - 1], WHITE, BLUE))
    F("Shine3", 1, 60, 260, shine_bar())
    F("shine", 1, 220, 220, glow())
    F("Car-1", 1, 4, 4, transparent())
    F("Pause", 1, 90, 90, icon("pause", WHITE, BLUE))
    # The run's coin counter: the count sits at a third of the width, so the coin is at the right end.
    F("new-gui-export_0010_Layer-25", 1, 240, 76, button(WHITE, "", lambda c, w, h: art.coin_icon(c, w - h * 0.55, h / 2, h * 0.36)))
    F("R-export", 1, 280, 110, text_badge("R", (200, 40, 40, 255)))
    F("imd-p-1", 1, 60, 60, icon("dot", (255, 50, 50, 255), DARK))
    F("imd-p-2", 1, 60, 60, icon("dot", (60, 90, 255, 255), DARK))
    F("imd-p-3", 1, 60, 60, icon("dot", WHITE, DARK))
    F("imd-p-4", 1, 300, 90, panel((25, 30, 60, 235), radius=20))
    F("imd-p-5", 1, 240, 22, bar((255, 70, 60, 255)))
    F("new-gui-export-4_0002_Layer-74-copy-2", 1, 280, 10, bar(GREEN))
    F("new-gui-export_0007_Layer-28", 1, 44, 44, icon("tick", WHITE, GREEN))
    F("HandTut", 1, 70, 70, icon("arrow", WHITE, None))
    F("SkipTuto", 1, 170, 70, button(ORANGE, "SKIP"))
    F("new-gui-export-5_0002_Layer-19", 1, 170, 70, button(BLUE, "↺"))
    F("TutuorialButton", 1, 280, 96, button(GREEN, "OK"))
    F("new-gui-export-5_0000_Layer-56", 1, 70, 70, icon("cross", WHITE, RED))
    # The mission panel slides to the top left: it must stay clear of the coin counter, the
    # score under the pause button and the tutorial's skip buttons (the hand hint beside it).
    F("MissionPanel", 1, 420, 180, panel((20, 30, 60, 225), radius=22, title_bar=BLUE))
    F("MissionRow", 1, 390, 52, panel((255, 255, 255, 40), border=(255, 255, 255, 120), radius=12))
    F("MissionTickBox", 1, 44, 44, icon("dot", (255, 255, 255, 90), DARK))
    F("TextureBW", 1, 64, 64, solid((0, 0, 0, 120)))
    # ---- sheets 2-4: cars ---------------------------------------------------------------
    for name, sheet, w, h, d in cars.frames():
        F(name, sheet, w, h, d)
    # ---- sheet 5: car effects, run badges, terrain frames used by code -----------------
    F("smoke1", 5, 64, 64, smoke())
    F("notros2", 5, 40, 40, flame())
    F("Shilde", 5, 120, 160, bubble((80, 170, 255)))
    for i in range(1, 7):
        F("Mag-%d" % i, 5, 140, 140, bubble((255, 70, 80), i, 2))
        F("MagUP-%d" % i, 5, 100, 100, bubble((255, 200, 60), i + 3, 1))
    F("new-gui-export-4_0006_Layer-38-copy-2", 5, 130, 84, button(BLUE, "", art.glyph(ta.pickup("shield"), x=0.3)))
    F("new-gui-export-4_0004_Layer-2-copy", 5, 26, 72, bar((20, 20, 30, 255)))
    F("new-gui-export-4_0005_Layer-2", 5, 18, 62, bar(GREEN))
    F("new-gui-export-4_0000_Layer-4", 5, 130, 84, button(RED, "", art.glyph(ta.pickup("magnet"), x=0.3)))
    themes = [("Coin-", "CoinL-", GOLD), ("C-3-", "CL-3-", (120, 220, 255, 255)),
              ("C-4-", "CL-4-", (255, 120, 60, 255)), ("C-5-", "CL-5-", (160, 240, 110, 255))]
    for small, large, col in themes:
        for i in range(1, 7):
            F("%s%d" % (small, i), 5, 40, 40, coin(col, i), coin_body(17))
            F("%s%d" % (large, i), 5, 64, 64, coin(col, i, True), coin_body(28))
    for k in range(1, 5):
        for i in range(1, 6):
            F("Bird%d-%d" % (k, i), 5, 60, 52, bird(k, i))
    for i in range(1, 7):
        F("bat%d" % i, 5, 60, 44, bird(0, i, bat=True))
    F("segal5", 5, 64, 52, bird(1, 5))
    for s in range(1, 7):
        for i in range(1, 5):
            F("Poli-%d-%d" % (s, i), 5, 44, 86, ta.police(s, i))
    F("exdliss-3_0017_Layer-46", 5, 60, 60, ta.door_button(False))
    F("exdliss-3_0017_Layer-46-copy-2", 5, 60, 60, ta.door_button(True))
    F("exdliss-2_0000_Layer-97", 5, 130, 130, ta.tree("e97"))
    F("exdliss-2_0021_Layer-86", 5, 84, 84, ta.tree("e86", (70, 150, 60, 255)))
    F("exdliss-3_0050_Layer-28", 5, 100, 100, ta.rock())
    F("items2_0002_Layer-615", 5, 130, 130, ta.tree("i615", (150, 120, 60, 255)))
    F("items2_0081_Layer-573", 5, 84, 84, ta.tree("i573", (170, 140, 70, 255)))
    F("items2_0085_Layer-586", 5, 130, 130, ta.tree("i586", (230, 240, 250, 255)))
    F("items2_0114_Layer-588", 5, 84, 84, ta.tree("i588", (200, 220, 235, 255)))
    F("items2_0087_Layer-583-copy", 5, 100, 100, ta.rock((200, 225, 245, 255)))
    F("items2_0088_Layer-583-copy-2", 5, 100, 100, ta.rock((170, 200, 230, 255)))
    F("items3_0019_Layer-100-copy", 5, 84, 84, ta.tree("i100", (200, 80, 60, 255)))
    F("items3_0029_Layer-36", 5, 100, 100, ta.rock((160, 120, 90, 255)))
    F("iteamTree5", 5, 130, 130, ta.tree("t5", (180, 60, 40, 255)))
    F("PickShield", 5, 64, 64, ta.pickup("shield"))
    F("PickMagnet", 5, 64, 64, ta.pickup("magnet"))
    # ---- sheet 6: race --------------------------------------------------------------------
    F("new-gui-export-5_0002_Layer-8", 6, 110, 110, icon("home", WHITE, RED))
    F("vs", 6, 200, 140, logo("VS", col=RED))
    F("PPP1", 6, 320, 90, button(BLUE, "P1"))
    F("PPP2", 6, 320, 90, button(RED, "P2"))
    F("P1Name", 6, 280, 60, panel((42, 88, 206, 230), radius=14))
    F("P2Name", 6, 280, 60, panel((206, 60, 42, 230), radius=14))
    for i in range(1, 37):
        F("Char_%d" % i, 6, 96, 96, avatar(i, False))
        F("Char_%dS" % i, 6, 96, 96, avatar(i, True))
    F("new-gui-export-2_0010_Layer-29", 6, 300, 120, panel((42, 88, 206, 220), radius=22))
    F("new-gui-export-2_0009_Layer-30", 6, 300, 120, panel((206, 60, 42, 220), radius=22))
    F("new-gui-export-2_0008_Layer-31", 6, 200, 90, panel((20, 30, 60, 220), radius=20))
    F("GUI_Coin", 6, 50, 50, coin(GOLD, 1))
    F("new-gui-export-4_0000_Layer-35", 6, 56, 56, checker_icon)
    F("p2Arrow", 6, 60, 60, icon("arrow", RED))
    for i in (1, 2, 3):
        F("text-%d" % i, 6, 180, 180, digit_badge(str(i), [GREEN, GOLD, RED][i - 1]))
    for i in range(1, 8):
        F("LoadingWir-%d" % i, 6, 110, 110, wheel_frame(i, 7, ORANGE))
        F("clock-%d" % i, 6, 76, 76, clock_frame(i))
    F("new-gui-export-5_0001_Layer-9", 6, 110, 110, icon("share", WHITE, BLUE))
    F("new-gui-export-5_0000_Layer-10", 6, 110, 110, icon("star", WHITE, PURPLE))
    F("new-gui-export-3_0002_Layer-14", 6, 300, 90, button(GOLD, "", lambda c, w, h: art.coin_icon(c, h * 0.55, h / 2, h * 0.32)))
    F("new-gui-export-3_0003_Layer-102-copy-4", 6, 440, 110, panel((90, 30, 30, 220), radius=20))
    F("new-gui-export-3_0004_Layer-13", 6, 440, 110, panel((30, 90, 40, 220), radius=20))
    F("new-gui-export-3_0005_Layer-113-copy", 6, 620, 200, logo("WIN", col=GREEN))
    F("new-gui-export-3_0006_Layer-12", 6, 620, 200, logo("LOSE", col=RED))
    for i in range(1, 20):
        F("unboxing-%d" % i, 6, 200, 200, gift_box(7, min(1.0, i / 12.0)))
    F("CheckFlag", 6, 200, 40, ta.flag())
    # ---- sheet 7: garage, upgrade scene, shop ------------------------------------------
    g = [("new-gui-export-5_0000_Layer-50", 700, 120, panel((20, 30, 60, 220), radius=24)),
         ("new-gui-export-6_0000_Layer-54-copy", 240, 90, button(GREEN, "", art.glyph(icon("video"), 0.6, 0.2))),
         ("new-gui-export-6_0001_Layer-71-copy", 240, 90, button(BLUE, "")),
         ("new-gui-export-5_0001_Layer-62-copy-2", 300, 60, panel((0, 0, 0, 150), radius=18)),
         ("new-gui-export-6_0016_Layer-62-copy-2", 300, 60, panel((42, 88, 206, 220), radius=18)),
         ("GUI-export-2_0012_Layer-157", 90, 90, icon("gift", GOLD, GREY)),
         ("CoinsShopB", 200, 76, button(GOLD, "", lambda c, w, h: art.coin_icon(c, h * 0.55, h / 2, h * 0.3))),
         ("goldLock", 80, 80, icon("lock", GOLD)),
         ("goldBl", 220, 220, panel((250, 196, 40, 110), border=GOLD, radius=22)),
         ("new-gui-export-6_0007_Layer-49", 220, 220, panel((20, 30, 60, 200), radius=22)),
         ("new-gui-export-6_0000_Layer-58", 220, 220, panel((42, 88, 206, 200), radius=22)),
         ("new-gui-export_0019_Layer-14", 120, 60, panel((0, 0, 0, 160), radius=14)),
         ("new-gui-export_0000_Layer-82", 110, 44, panel(BLUE, radius=14)),
         ("new-gui-export_0001_Layer-81", 70, 70, icon("lock", WHITE, GREY)),
         ("upgrade-ui12", 130, 40, button(GREEN)),
         ("CarSkinN", 150, 46, panel((255, 236, 200, 240), border=(182, 67, 4, 255), radius=14)),
         ("GUI-export_0034_Layer-42", 90, 90, icon("gear", WHITE, PURPLE)),
         ("new-gui-export-6_0002_Layer-70", 90, 90, icon("star", WHITE, ORANGE)),
         # The balance is written across the middle in black: a light pill, the plus at its right end.
         ("CoinAdd", 240, 76, button((250, 244, 226, 255), icon=art.glyph(icon("plus", WHITE, GREEN), 0.6, 0.9))),
         ("Tajoob", 56, 56, icon("info", WHITE, RED, label="!")),
         ("new-gui-export_0003_Layer-31-copy", 300, 30, bar((250, 90, 60, 255), back=(20, 20, 30, 255))),
         ("new-gui-export_0002_Layer-31-copy-2", 300, 30, bar((250, 200, 40, 255), back=(20, 20, 30, 255))),
         ("new-gui-export_0004_Layer-31", 300, 30, bar((70, 200, 130, 255), back=(20, 20, 30, 255))),
         ("new-gui-export-5_0000_Layer-55", 600, 420, panel((20, 30, 60, 220), radius=26)),
         ("new-gui-export-6_0016_Layer-62-copy-2dd", 300, 60, panel((250, 196, 40, 220), radius=18)),
         # The shop's item cards (selected, owned, for sale): the code puts the picture in the
         # upper part and a price over the lower one.
         ("S-PS", 190, 210, button(BLUE)),
         ("S-PU", 190, 210, button(GREEN)),
         ("S-PB", 190, 210, button(ORANGE)),
         # The shop's magnet and shield cards: the picture top left, the code's price top
         # right, the level pips across the middle and the caption along the bottom.
         ("new-gui-export-3_0001_Layer-37-copy", 460, 200,
          with_sign(panel((150, 40, 60, 230), radius=20), ta.pickup("magnet"), 0.42, (0.14, 0.3))),
         ("new-gui-export-3_0000_Layer-38-copy", 460, 200,
          with_sign(panel((42, 88, 206, 230), radius=20), ta.pickup("shield"), 0.42, (0.14, 0.3))),
         ("new-gui-export-6_0001_Layer-116-copy-3", 180, 70, button(GREEN, "")),
         ("new-gui-export-6_0000_Layer-116-copy-4", 180, 70, button(GREY, ""))]
    for name, w, h, d in g:
        F(name, 7, w, h, d)
    for i in range(1, 15):
        F("PartCar_%d" % i, 7, 120, 120, part_icon(i))
    # The shop's tabs (characters, upgrades, effects) show what their page sells; the open
    # page's tab ("ShopB%d") is the bright one with the gold rim, the others ("ShopB%dO") dimmed.
    for i, sign in ((1, avatar(1, False)), (2, ta.pickup("magnet")), (3, art.flame())):
        F("ShopB%d" % i, 7, 520, 170, with_sign(panel(hsv(0.6 + i * 0.1, 0.6, 0.95), border=GOLD, radius=24), sign))
        F("ShopB%dO" % i, 7, 520, 170, with_sign(panel(hsv(0.6 + i * 0.1, 0.5, 0.5), radius=24), sign))
    for i in range(1, 5):
        F("CoinP%d" % i, 7, 150, 150, coin(GOLD, 1, True))
    # "Play" and "MultiP" carry the code's texts; the recordings button shows a camera.
    F("EvPlay", 7, 240, 90, button(PURPLE, icon=art.glyph(icon("video", WHITE), 0.8)))
    for name, col, label in (("BUYC", GREEN, "$"), ("BUYC1", GOLD, "$"), ("Play", GREEN, ""),
                             ("MultiP", BLUE, ""), ("Shop", ORANGE, "$"),
                             ("buy1", GREEN, "$"), ("Buy2", GOLD, "▶"), ("Back", BLUE, "✓"),
                             ("upgrade", ORANGE, ""), ("name", DARK, "")):
        F(name, 7, 240 if name not in ("name",) else 400, 90, button(col, label))
    F("GarageBanner", 7, 750, 300, panel((20, 30, 60, 200), radius=30))
    # ---- sheet 8: game over, rewards, small popups --------------------------------------
    # Centred on the score card's right edge: small enough to stay on the game-over panel.
    F("HighScoreStanp", 8, 130, 130, stamp("BEST", RED))
    F("new-gui-export-6_0001_Layer-72", 8, 250, 90, button(PURPLE, "", art.glyph(icon("star"), 0.7)))
    F("new-gui-export-2_0001_Layer-23", 8, 300, 100, button(GREEN, icon=lambda c, w, h: art.coin_icon(c, h * 0.5, h / 2, h * 0.28)))
    F("dotEP", 8, 24, 24, icon("dot", WHITE))
    F("new-gui-export-4_0023_Layer-28", 8, 420, 60, bar((20, 20, 30, 255)))
    F("new-gui-export_0019_Layer-31-copy-7", 8, 400, 40, bar(GOLD))
    F("GUI-export_0032_Layer-38", 8, 90, 90, icon("share", WHITE, BLUE))
    for i in range(1, 14):
        F("Box-%d" % i, 8, 150, 150, gift_box(i, 0.0 if i < 8 else (i - 7) / 6.0))
    for i in (1, 2, 3, 4, 5, 8, 9, 10):
        F("luck-%d" % i, 8, 150, 150, gift_box(20 + i, 0.0 if i < 4 else (i - 3) / 7.0))
    F("new-gui-export-6_0011_Layer-46", 8, 240, 90, button(ORANGE))  # the code writes "Invite" on it
    for i in range(1, 6):
        F("counterN%d" % i, 8, 120, 120, digit_badge(str(6 - i), [GREEN, GOLD, ORANGE, RED, RED][i - 1]))
    F("GUI-export_0012_Layer-43-copy-3", 8, 400, 28, bar((20, 20, 30, 255)))
    F("GUI-export_0010_Layer-60", 8, 400, 28, bar(GREEN))
    F("GUI-export_0011_Layer-45-copy", 8, 52, 52, icon("dot", BLUE, WHITE))
    for code in LANGS:
        F("lb-%s" % code, 8, 260, 80, button(BLUE, code))  # in place of "lan"
    # The praise-words switch: the code's label runs over the left part, the state shows at the
    # right end.
    F("cheersof-on", 8, 440, 80, switch("ON", GREEN))
    F("cheersof-off", 8, 440, 80, switch("OFF", GREY))
    # ---- sheet 9: second loading scene ----------------------------------------------------
    F("LoadingBar", 9, 420, 30, bar(ORANGE, back=(20, 20, 30, 255)))
    # ---- sheet 12: popup panels and popup buttons ---------------------------------------
    for name, w, h, col in (("PanelBig", 660, 980, (24, 34, 70, 240)), ("PanelMid", 620, 720, (24, 34, 70, 240)),
                            ("PanelSmall", 600, 480, (24, 34, 70, 240)), ("PanelScore", 520, 300, (42, 88, 206, 240))):
        F(name, 12, w, h, panel(col, radius=34, title_bar=BLUE if h > 400 else None))
    # The continue offer's buttons carry the code's texts: the video one from its left edge,
    # the price left of the middle (a coin at the right end).
    F("watchVideo", 12, 340, 90, button(PURPLE))
    F("CoinsC", 12, 300, 100, button(GOLD, icon=lambda c, w, h: art.coin_icon(c, w * 0.86, h / 2, h * 0.26)))
    for name, col, label, w in (("Exit", RED, "✕", 80),
                                ("NoButton", GREY, "✕", 240), ("lan", BLUE, "A", 260),
                                ("cre", GREY, "i", 260), ("button", GREEN, "$", 280),
                                ("Yes", GREEN, "★", 260)):
        F(name, 12, w, 80, button(col, label))
    # The free-coins item: the code writes the amount left of the coin and the price right of it.
    F("It1", 12, 480, 140, button(GOLD, icon=lambda c, w, h: art.coin_icon(c, w * 0.5, h / 2, h * 0.28)))
    # The pause popup's garage button: the code's label starts a fifth in, the house before it.
    F("mai", 12, 260, 80, button(BLUE, icon=art.glyph(icon("home", WHITE), 0.7, 0.12)))
    F("on-off-cheers", 12, 440, 80, switch("ON", GREEN))
    # The game over's garage, restart and shop buttons carry their sign in the art (the code
    # labels the others).
    signs = {5: "⌂", 6: "↻", 9: "$"}
    F("it1", 12, 250, 90, button((250, 220, 120, 255), icon=art.glyph(icon("gift", WHITE, RED), 0.75, 0.2)))
    for i in (2, 3, 4, 5, 6, 9, 10):
        F("it%d" % i, 12, 250, 90, button([GREEN, BLUE, ORANGE, PURPLE, GOLD, RED, BLUE, GREEN][i % 8], signs.get(i, "")))
    # The game over's row of five: no code makes them buttons, so they are faint glyphs on the
    # panel, not discs a player would tap.
    for i in range(1, 6):
        F("Banner-%d" % i, 12, 120, 120, icon(["home", "share", "star", "gift", "video"][i - 1], (255, 255, 255, 70)))
    F("SliderBox", 12, 420, 60, panel((0, 0, 0, 120), radius=20))
    # ---- sheet 13: ground -----------------------------------------------------------------
    for kind in ("grass", "sand", "asphalt", "dirt", "snow"):
        F("ground-%s" % kind, 13, 256, 256, ta.ground(kind))
    F("road-v", 13, 256, 256, ta.road("v"))
    F("road-x", 13, 256, 256, ta.road("x"))
    F("rails", 13, 128, 256, ta.rails())
    for i in range(1, 4):
        F("pond-%d" % i, 13, 384, 300, ta.pond(i))
        F("sandpatch-%d" % i, 13, 360, 300, ta.sand_patch(i))
    F("speedstrip", 13, 120, 240, ta.arrow_strip())
    # ---- sheet 16: full-screen backdrops ---------------------------------------------------
    F("MPBG2", 16, 750, 1334, backdrop((30, 60, 140), (10, 15, 40), (255, 255, 255, 18)))
    F("MPBG", 16, 750, 1334, backdrop((140, 40, 40), (30, 10, 20), (255, 255, 255, 18)))
    F("GarageBG", 9, 750, 1334, backdrop((40, 50, 80), (15, 18, 30), (255, 255, 255, 10)))
    # The garage's car list lies over the driving display car: a thin veil, scaled up by the scene.
    F("GarageListBG", 9, 150, 267, veil((15, 18, 40, 70), (255, 255, 255, 12)))
    # ---- sheets 10, 14, 15: scenery named only by level sprites ---------------------------
    for i in range(1, 7):
        F("house-%d" % i, 10, 200 + 20 * (i % 3), 180 + 30 * (i % 2), ta.house(i))
    F("container-1", 10, 70, 190, ta.container((200, 60, 50, 255)))
    F("container-2", 10, 70, 190, ta.container((50, 110, 190, 255)))
    F("container-3", 10, 70, 190, ta.container((60, 160, 80, 255)))
    F("block-1", 10, 60, 60, ta.block())
    F("glass-1", 10, 180, 26, ta.glass())
    F("glass-2", 10, 26, 180, ta.glass((200, 240, 255, 200)))
    F("barrier", 10, 160, 24, ta.barrier())
    F("door", 10, 180, 30, ta.door())
    F("fan", 10, 120, 120, ta.fan())
    for i in range(1, 5):
        F("tree-%d" % i, 14, 110 + 10 * i, 110 + 10 * i, ta.tree("t%d" % i, hsv(0.3 + 0.02 * i, 0.6, 0.45 + 0.05 * i)))
    F("rock-1", 14, 90, 90, ta.rock())
    F("train", 15, 90, 440, ta.train())
    for i in range(1, 7):
        F("traffic-%d" % i, 15, 44, 84, ta.traffic(i))
    F("policeParked", 15, 44, 86, ta.police(1, 1))
    # ---- sheet 11: never drawn by the game ---------------------------------------------------
    F("unused", 11, 8, 8, transparent())
    return CATALOG
