"""Particle systems (the conventional particle-designer property list), the skid-streak
texture, the repeating ground textures and the score bitmap font (BMFont text format)."""
import math

from PIL import Image

from . import util, terrain_art as ta
from .draw import Canvas, font, shade, SS


def _blob(w, h, soft=True, star=False):
    c = Canvas(w, h)
    if star:
        from .draw import star as st
        c.poly(st(w / 2, h / 2, w * 0.48, w * 0.18), fill=(255, 255, 255, 255))
    else:
        for i in range(8, 0, -1):
            c.circle(w / 2, h / 2, w / 2 * i / 8, fill=(255, 255, 255, int(255 * (1 - i / 9.0)) if soft else 255))
    return c.done()


def _rect_tex(w, h):
    c = Canvas(w, h)
    c.rect((0, 0, w, h), fill=(255, 255, 255, 255), radius=2)
    return c.done()


TEXTURES = {"spark": lambda: _blob(32, 32), "star": lambda: _blob(32, 32, star=True),
            "ribbon": lambda: _rect_tex(12, 24), "puff": lambda: _blob(64, 64)}


def particle(tex, *, max_p=60, life=0.8, life_var=0.3, duration=-1.0, speed=120, speed_var=40,
             angle=90, angle_var=180, size=24, size_var=8, end_size=4, start=(1, 1, 1, 1),
             start_var=(0, 0, 0, 0), end=(1, 1, 1, 0), gravity=(0, 0), pos_var=(4, 4),
             radial=0.0, tangential=0.0, additive=True, rot_end=0.0):
    d = {"configName": tex, "maxParticles": max_p, "duration": float(duration),
         "particleLifespan": float(life), "particleLifespanVariance": float(life_var),
         "angle": float(angle), "angleVariance": float(angle_var),
         "speed": float(speed), "speedVariance": float(speed_var),
         "gravityx": float(gravity[0]), "gravityy": float(gravity[1]),
         "radialAcceleration": float(radial), "radialAccelVariance": 0.0,
         "tangentialAcceleration": float(tangential), "tangentialAccelVariance": 0.0,
         "startParticleSize": float(size), "startParticleSizeVariance": float(size_var),
         "finishParticleSize": float(end_size), "finishParticleSizeVariance": 0.0,
         "sourcePositionx": 0.0, "sourcePositiony": 0.0,
         "sourcePositionVariancex": float(pos_var[0]), "sourcePositionVariancey": float(pos_var[1]),
         "rotationStart": 0.0, "rotationStartVariance": 180.0, "rotationEnd": float(rot_end),
         "rotationEndVariance": 0.0, "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
         "emitterType": 0, "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0,
         "minRadiusVariance": 0.0,
         "blendFuncSource": 770, "blendFuncDestination": 1 if additive else 771,
         "textureFileName": tex + ".png", "yCoordFlipped": 1}
    for k, v in zip(("Red", "Green", "Blue", "Alpha"), start):
        d["startColor" + k] = float(v)
    for k, v in zip(("Red", "Green", "Blue", "Alpha"), start_var):
        d["startColorVariance" + k] = float(v)
    for k, v in zip(("Red", "Green", "Blue", "Alpha"), end):
        d["finishColor" + k] = float(v)
        d["finishColorVariance" + k] = 0.0
    return d


# Wheel effects 2-14 (effect 1 is "none"); colours follow the shop's effect list.
EFFECT_COLOURS = {2: (1.0, 0.35, 0.1), 3: (0.6, 0.2, 1.0), 4: (0.3, 1.0, 0.3), 5: (1.0, 1.0, 1.0),
                  6: (0.2, 0.6, 1.0), 7: (1.0, 0.85, 0.2), 8: (1.0, 0.3, 0.6), 9: (0.3, 1.0, 1.0),
                  10: (1.0, 0.5, 0.0), 11: (0.7, 1.0, 0.2), 12: (0.9, 0.1, 0.1), 13: (0.5, 0.5, 1.0),
                  14: (1.0, 1.0, 0.6)}


def write_particles(out):
    for folder, texs in (("PART", ("spark", "star")), ("data", ("spark", "star", "ribbon", "puff"))):
        for t in texs:
            util.save_png("%s/%s/%s.png" % (out, folder, t), TEXTURES[t]())
    for n, col in sorted(EFFECT_COLOURS.items()):
        tex = "star" if n % 3 == 0 else "spark"
        util.write_plist("%s/PART/PEffect-%d.plist" % (out, n),
                         particle(tex, max_p=40 + n * 2, life=0.5, speed=40 + 4 * n, angle=270,
                                  angle_var=35, size=14 + n, end_size=2,
                                  start=col + (1.0,), start_var=(0.1, 0.1, 0.1, 0), end=col + (0.0,)))
    util.write_plist(out + "/PART/WON.plist",
                     particle("star", max_p=150, life=2.0, speed=260, angle=90, angle_var=60,
                              gravity=(0, -300), size=30, end_size=10,
                              start=(1, 0.9, 0.3, 1), start_var=(0, 0.1, 0.5, 0), end=(1, 0.5, 0.8, 0),
                              pos_var=(300, 10)))
    util.write_plist(out + "/data/Coin.plist",
                     particle("star", max_p=25, life=0.5, duration=0.15, speed=150, size=22, end_size=2,
                              start=(1, 0.85, 0.2, 1), end=(1, 1, 0.6, 0)))
    util.write_plist(out + "/data/Poof.plist",
                     particle("puff", max_p=40, life=0.7, duration=0.2, speed=110, size=60, size_var=20,
                              end_size=90, start=(0.9, 0.9, 0.9, 0.9), end=(0.6, 0.6, 0.6, 0),
                              additive=False))
    util.write_plist(out + "/data/ribbon.plist",
                     particle("ribbon", max_p=120, life=2.5, duration=0.5, speed=350, angle=90,
                              angle_var=50, gravity=(0, -420), size=18, end_size=18,
                              start=(1, 0.3, 0.3, 1), start_var=(0.0, 0.7, 0.7, 0), end=(1, 1, 1, 0.6),
                              pos_var=(40, 10), additive=False, rot_end=720))


def write_textures(out):
    # streak: white across, soft at both edges (the streak is tinted by the car)
    img = Image.new("RGBA", (32, 32))
    img.putdata([(255, 255, 255, int(255 * math.sin(math.pi * (x + 0.5) / 32) ** 0.7))
                 for y in range(32) for x in range(32)])
    util.save_png(out + "/data/streak1.png", img)
    kinds = ["grass", "sand", "dirt", "asphalt", "grass", "sand"]
    for i, k in enumerate(kinds, 1):
        tile = ta.ground(k)(512, 512)
        if i >= 5:
            tile = Image.blend(tile, Image.new("RGBA", (512, 512), (255, 255, 255, 255)), 0.25)
        util.save_png("%s/res/hd/Texture%d.png" % (out, i), tile)
    # The loading screen's textured shape: faint diagonal stripes that tile both ways (the
    # shape's vertex colours give the blue).
    img = Image.new("RGBA", (256, 256))
    img.putdata([(255, 255, 255, 255) if (x + y) % 64 < 12 else (228, 228, 228, 255)
                 for y in range(256) for x in range(256)])
    util.save_png(out + "/res/hd/LoadingTile.png", img)


def write_font(out):
    """Score font: white digits with a dark outline; BMFont text descriptor."""
    px = 64
    f = font(px)
    chars = [chr(c) for c in range(32, 127)]
    cell_w, cell_h = 72, 80
    cols = 16
    rows = (len(chars) + cols - 1) // cols
    page = Image.new("RGBA", (cols * cell_w, 512 if rows * cell_h > 256 else 256), (0, 0, 0, 0))
    from PIL import ImageDraw
    d = ImageDraw.Draw(page)
    lines = ['info face="ScoreFont" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 '
             'aa=1 padding=0,0,0,0 spacing=2,2 outline=3' % px,
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' % (cell_h, 62, page.width, page.height),
             'page id=0 file="ScoreFont.png"', 'chars count=%d' % len(chars)]
    for i, ch in enumerate(chars):
        x0, y0 = (i % cols) * cell_w, (i // cols) * cell_h
        adv = int(f.getlength(ch)) + 4
        if ch != " ":
            d.text((x0 + 4, y0 + 4), ch, font=f, fill=(255, 255, 255, 255), stroke_width=3,
                   stroke_fill=(20, 24, 40, 255))
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 "
                     "xadvance=%d page=0 chnl=15" % (ord(ch), x0, y0, min(cell_w, adv + 6), cell_h, adv))
    util.save_png(out + "/fonts/ScoreFont.png", page)
    util.write_text(out + "/fonts/ScoreFont.fnt", "\n".join(lines) + "\n")


def write(out):
    write_particles(out)
    write_textures(out)
    write_font(out)
