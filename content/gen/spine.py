"""Skeletal animations "Spine/logo", "Spine/skeleton" (tutorial hands) and "Spine/win2":
a JSON skeleton, a text atlas and one PNG page each (format in content/FORMATS.md)."""
import json

from PIL import Image

from . import atlas, util, art, cars
from .frames import logo as logo_art
from .draw import Canvas, shade, star
from .art import WHITE, BLACK, GOLD, BLUE, GREEN, RED, ORANGE, DARK


def _hand(w, h):
    c = Canvas(w, h)
    skin = (250, 215, 180, 255)
    c.rect((w * 0.3, h * 0.02, w * 0.55, h * 0.55), fill=skin, outline=(120, 80, 60, 255), width=2, radius=w * 0.12)
    c.rect((w * 0.15, h * 0.42, w * 0.9, h * 0.98), fill=skin, outline=(120, 80, 60, 255), width=2, radius=w * 0.2)
    return c.done()


def _ring(col):
    def f(w, h):
        c = Canvas(w, h)
        c.circle(w / 2, h / 2, w * 0.45, outline=col, width=w * 0.08)
        c.circle(w / 2, h / 2, w * 0.22, fill=col[:3] + (120,))
        return c.done()
    return f


def _phone(w, h):
    c = Canvas(w, h)
    c.rect((0, 0, w, h), fill=(20, 24, 40, 230), outline=WHITE, width=6, radius=30)
    c.rect((14, 40, w - 14, h - 40), fill=(60, 130, 70, 255), radius=8)
    c.rect((w / 2 - 30, 40, w / 2 + 30, h - 40), fill=(70, 72, 78, 255))
    c.line([(w / 2, 50), (w / 2, h - 50)], (255, 255, 255, 60), 2)
    return c.done()


def _trophy(w, h):
    c = Canvas(w, h)
    c.rect((w * 0.3, h * 0.78, w * 0.7, h * 0.95), fill=shade(GOLD, -0.4), radius=6)
    c.rect((w * 0.44, h * 0.55, w * 0.56, h * 0.8), fill=shade(GOLD, -0.2))
    c.ellipse((w * 0.15, h * 0.05, w * 0.85, h * 0.65), fill=GOLD)
    c.rect((w * 0.15, h * 0.05, w * 0.85, h * 0.3), fill=GOLD)
    c.arc((0, h * 0.1, w * 0.3, h * 0.45), 90, 270, GOLD, 8)
    c.arc((w * 0.7, h * 0.1, w, h * 0.45), 270, 90, GOLD, 8)
    c.poly(star(w / 2, h * 0.3, w * 0.14, w * 0.06), fill=WHITE)
    return c.done()


def _banner(text, col):
    def f(w, h):
        return logo_art(text, col=col)(w, h)
    return f


def _pack(regions):
    """regions: [(name, w, h, drawer)] -> (page image, {name: (x, y, w, h)})"""
    frames = [atlas.Frame(name, w, h, d) for name, w, h, d in sorted(regions)]
    width, height = atlas.layout(frames)
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for f in frames:
        page.paste(f.draw(f.w, f.h), (f.x, f.y))
    return page, {f.name: (f.x, f.y, f.w, f.h) for f in frames}


def _write(out, name, regions, skel):
    page, pos = _pack(regions)
    util.save_png("%s/Spine/%s.png" % (out, name), page)
    lines = ["# %s page" % name, "%s.png" % name]
    for r, (x, y, w, h) in sorted(pos.items()):
        lines.append("%s %d %d %d %d" % (r, x, y, w, h))
    util.write_text("%s/Spine/%s.atlas" % (out, name), "\n".join(lines) + "\n")
    util.write_text("%s/Spine/%s.json" % (out, name), json.dumps(skel, sort_keys=True, indent=1) + "\n")


def _keys(kind, pts):
    out = []
    for p in pts:
        k = {"time": p[0]}
        if kind == "rotate":
            k["angle"] = p[1]
        elif kind == "color":
            k["color"] = p[1]
        elif kind == "attachment":
            k["name"] = p[1]
        else:
            k["x"], k["y"] = p[1], p[2]
        out.append(k)
    return out


def logo(out):
    regions = [("letters", 440, 220, logo_art("DRIFT")), ("wheel", 90, 90, art.icon("gear", WHITE, DARK)),
               ("car", 44, 84, cars._car_drawer(9, 1)), ("flash", 220, 220, art.glow())]
    skel = {
        "bones": [{"name": "root"}, {"name": "title", "parent": "root", "y": 40},
                  {"name": "wheel", "parent": "title", "x": 190, "y": -80, "length": 40},
                  {"name": "car", "parent": "root", "x": -320, "y": -150, "rotation": -90},
                  {"name": "flash", "parent": "root", "y": 40}],
        "slots": [{"name": "flash", "bone": "flash", "attachment": "flash", "color": "FFFFFF00"},
                  {"name": "letters", "bone": "title", "attachment": "letters"},
                  {"name": "wheel", "bone": "wheel", "attachment": "wheel"},
                  {"name": "car", "bone": "car", "attachment": "car"}],
        "attachments": {"flash": {"flash": {"width": 600, "height": 600}},
                        "letters": {"letters": {}}, "wheel": {"wheel": {}}, "car": {"car": {}}},
        "animations": {"animation": {
            "bones": {"title": {"scale": _keys("scale", [(0, 0.2, 0.2), (0.4, 1.15, 1.15), (0.6, 1, 1)])},
                      "wheel": {"rotate": _keys("rotate", [(0, 0), (2.4, -720)])},
                      "car": {"translate": _keys("translate", [(0, 0, 0), (0.8, 640, 0), (2.4, 700, 0)]),
                              "rotate": _keys("rotate", [(0, 0), (0.6, 0), (0.9, 30), (1.2, 0)])}},
            "slots": {"letters": {"color": _keys("color", [(0, "FFFFFF00"), (0.3, "FFFFFFFF")])},
                      "flash": {"color": _keys("color", [(0.3, "FFFFFF00"), (0.5, "FFFFFFC0"), (1.2, "FFFFFF00")])}}}},
    }
    _write(out, "logo", regions, skel)


def tutorial(out):
    # Shown at the screen centre under the mission panel's text and above the page's caption
    # (a tenth of the screen lower): the phone stays short and hangs a little below the root.
    regions = [("phone", 240, 380, _phone), ("hand", 72, 96, _hand), ("tap", 64, 64, _ring(WHITE)),
               ("car", 44, 84, cars._car_drawer(1, 1)), ("flame", 40, 40, art.flame())]
    bones = [{"name": "root"}, {"name": "phone", "parent": "root", "y": -60},
             {"name": "car", "parent": "phone", "y": -60},
             {"name": "flameL", "parent": "car", "x": -8, "y": -48},
             {"name": "flameR", "parent": "car", "x": 8, "y": -48},
             {"name": "hand1", "parent": "phone", "x": -60, "y": -110},
             {"name": "hand2", "parent": "phone", "x": 60, "y": -110},
             {"name": "tap1", "parent": "hand1", "x": -8, "y": 40},
             {"name": "tap2", "parent": "hand2", "x": -8, "y": 40}]
    slots = [{"name": "phone", "bone": "phone", "attachment": "phone"},
             {"name": "flameL", "bone": "flameL", "attachment": "flame", "color": "FFFFFF00"},
             {"name": "flameR", "bone": "flameR", "attachment": "flame", "color": "FFFFFF00"},
             {"name": "car", "bone": "car", "attachment": "car"},
             {"name": "tap1", "bone": "tap1", "attachment": "tap", "color": "FFFFFF00"},
             {"name": "tap2", "bone": "tap2", "attachment": "tap", "color": "FFFFFF00"},
             {"name": "hand1", "bone": "hand1", "attachment": "hand"},
             {"name": "hand2", "bone": "hand2", "attachment": "hand", "color": "FFFFFF00"}]
    atts = {"phone": {"phone": {}}, "flameL": {"flame": {}}, "flameR": {"flame": {}}, "car": {"car": {}},
            "tap1": {"tap": {}}, "tap2": {"tap": {}}, "hand1": {"hand": {}}, "hand2": {"hand": {}}}
    on, off = "FFFFFFFF", "FFFFFF00"
    lr = {"bones": {"hand1": {"translate": _keys("translate", [(0, 0, 0), (1.0, 0, 0), (1.2, 120, 0), (2.2, 120, 0), (2.4, 0, 0)])},
                    "car": {"rotate": _keys("rotate", [(0, 0), (0.3, 35), (1.0, 35), (1.5, -35), (2.2, -35), (2.4, 0)])}},
          "slots": {"tap1": {"color": _keys("color", [(0, off), (0.2, on), (0.8, off), (1.3, on), (1.9, off)])}}}
    nitro = {"bones": {"car": {"translate": _keys("translate", [(0, 0, 0), (1.0, 0, 110), (1.6, 0, 110), (2.0, 0, 0)])}},
             "slots": {"hand2": {"color": _keys("color", [(0, on)])},
                       "tap1": {"color": _keys("color", [(0, off), (0.2, on), (1.2, off)])},
                       "tap2": {"color": _keys("color", [(0, off), (0.2, on), (1.2, off)])},
                       "flameL": {"color": _keys("color", [(0, off), (0.2, on), (1.0, on), (1.2, off)])},
                       "flameR": {"color": _keys("color", [(0, off), (0.2, on), (1.0, on), (1.2, off)])}}}
    reverse = {"bones": {"hand1": {"translate": _keys("translate", [(0, 60, 200)])},
                         "car": {"translate": _keys("translate", [(0, 0, 90), (1.4, 0, -30), (2.0, 0, 90)])}},
               "slots": {"tap1": {"color": _keys("color", [(0, off), (0.2, on), (1.4, off)])}}}
    skel = {"bones": bones, "slots": slots, "attachments": atts,
            "animations": {"LR2": lr, "nitro": nitro, "nitro2": reverse}}
    _write(out, "skeleton", regions, skel)


def win(out):
    regions = [("trophy", 200, 240, _trophy), ("banner", 420, 130, _banner("WINNER", GREEN)),
               ("star", 60, 60, art.icon("star", GOLD)), ("rays", 300, 300, art.glow((255, 230, 120)))]
    bones = [{"name": "root"}, {"name": "rays", "parent": "root", "y": 60},
             {"name": "trophy", "parent": "root", "y": 60}, {"name": "banner", "parent": "root", "y": -110}]
    slots = [{"name": "rays", "bone": "rays", "attachment": "rays"},
             {"name": "trophy", "bone": "trophy", "attachment": "trophy"},
             {"name": "banner", "bone": "banner", "attachment": "banner"}]
    atts = {"rays": {"rays": {"width": 520, "height": 520}}, "trophy": {"trophy": {}}, "banner": {"banner": {}}}
    anim = {"bones": {"rays": {"rotate": _keys("rotate", [(0, 0), (3, -180)])},
                      "trophy": {"scale": _keys("scale", [(0, 0.1, 0.1), (0.35, 1.2, 1.2), (0.5, 1, 1)]),
                                 "translate": _keys("translate", [(0.5, 0, 0), (1.0, 0, 14), (1.5, 0, 0)])},
                      "banner": {"scale": _keys("scale", [(0, 0, 0), (0.3, 0, 0), (0.6, 1.1, 1.1), (0.7, 1, 1)])}}}
    for i in range(5):
        name = "star%d" % i
        bones.append({"name": name, "parent": "root", "x": -160 + 80 * i, "y": 200 - 30 * abs(2 - i)})
        slots.append({"name": name, "bone": name, "attachment": "star"})
        atts[name] = {"star": {}}
        anim["bones"][name] = {"scale": _keys("scale", [(0, 0, 0), (0.4 + 0.1 * i, 0, 0), (0.6 + 0.1 * i, 1.3, 1.3), (0.8 + 0.1 * i, 1, 1)]),
                               "rotate": _keys("rotate", [(0, 0), (3, 360 if i % 2 else -360)])}
    skel = {"bones": bones, "slots": slots, "attachments": atts, "animations": {"animation": anim}}
    _write(out, "win2", regions, skel)


def write(out):
    logo(out)
    tutorial(out)
    win(out)
