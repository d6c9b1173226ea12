"""The 33 cars: top-down art for every (car, skin) pair, their level assets, ColorCars."""
import math

from . import level, util
from .draw import Canvas, shade, hsv

# Minimum skin counts of each car (every table that names a skin agrees with these).
SKINS = {9: 1, 10: 1, 4: 2, 8: 2, 11: 2, 23: 2, 25: 2,
         1: 3, 7: 3, 14: 3, 15: 3, 18: 3, 19: 3, 20: 3, 24: 3, 26: 3, 27: 3, 28: 3, 31: 3, 32: 3,
         5: 4, 12: 4, 16: 4, 22: 4, 30: 4, 33: 4, 2: 5, 6: 5, 17: 5, 21: 6, 29: 6, 13: 7, 3: 15}
CARS = list(range(1, 34))

# body style of each car; with the decoration below no two cars look alike
STYLE_OF = dict(enumerate(
    ["sedan", "sport", "muscle", "buggy", "hatch", "coupe", "van", "pickup", "sport", "suv", "taxi",
     "sedan", "coupe", "formula", "muscle", "limo", "sport", "coupe", "pickup", "hatch", "van",
     "buggy", "sedan", "suv", "coupe", "hatch", "formula", "muscle", "taxi", "sport", "van", "suv",
     "truck"], 1))
SIZE = {"sedan": (44, 84), "sport": (42, 80), "muscle": (46, 86), "van": (46, 88),
        "pickup": (46, 90), "formula": (38, 84), "buggy": (42, 72), "hatch": (42, 74),
        "suv": (48, 88), "coupe": (42, 80), "taxi": (44, 84), "limo": (44, 104),
        "truck": (50, 76)}
TRAILER = (50, 120)


def animated_frames(car, skin):
    """Extra frame suffixes of a pair ("-2" ...), as the car model asks for them."""
    if car == 15:
        return [2, 3, 4, 5, 6, 7]
    if car in (4, 9, 14, 17, 25, 26) or (car == 1 and skin == 1) or \
            (car == 10 and skin >= 2) or (car == 16 and skin >= 2):
        return [2, 3, 4]
    return []


def pairs():
    for c in CARS:
        for s in range(1, SKINS[c] + 1):
            yield c, s


def skin_color(car, skin):
    """The body colour of a pair: the first skin keeps the car's own hue, later ones vary."""
    base = ((car * 0.61803) % 1.0)
    if skin == 1:
        h, sat, val = base, 0.75, 0.9
    else:
        h = base + skin * 0.137 + 0.25
        sat = 0.55 + 0.4 * ((skin * 7 + car) % 5) / 4.0
        val = 0.6 + 0.35 * ((skin * 3 + car) % 4) / 3.0
    if (car + skin) % 11 == 0:
        sat = 0.05          # a white or silver skin now and then
    return hsv(h, sat, val)[:3]


def _car_drawer(car, skin, frame=1, scale=1.0, trailer=False):
    col = skin_color(car, skin) + (255,)
    style = "trailer" if trailer else STYLE_OF[car]
    r = util.rng("car", car, skin)
    deco = car % 4            # 0 plain, 1 twin stripes, 2 wide stripe, 3 roundel
    spoiler = car % 3 == 0
    two_tone = car % 5 in (1, 3)
    stripe = deco in (1, 2)
    stripe_col = shade(col, 0.7) if sum(col[:3]) < 400 else shade(col, -0.5)

    def f(w, h):
        c = Canvas(w, h)
        k = w / 44.0
        wheel = (25, 25, 28, 255)
        # wheels first, under the body
        wy = [h * 0.2, h * 0.78] if style != "trailer" else [h * 0.7, h * 0.86]
        ww, wh = 6 * k, 14 * k
        for y in wy:
            for x in (1 * k, w - 1 * k - ww):
                c.rect((x, y - wh / 2, x + ww, y + wh / 2), fill=wheel, radius=2 * k)
        inset = {"formula": 8 * k, "buggy": 5 * k}.get(style, 3 * k)
        top, bot = 2 * k, h - 2 * k
        if style == "formula":
            c.rect((w * 0.3, top, w * 0.7, bot), fill=col, radius=8 * k)
            c.rect((3 * k, top, w - 3 * k, top + 7 * k), fill=shade(col, -0.3), radius=2 * k)
            c.rect((4 * k, bot - 8 * k, w - 4 * k, bot), fill=shade(col, -0.3), radius=2 * k)
            c.ellipse((w * 0.36, h * 0.45, w * 0.64, h * 0.62), fill=(20, 20, 30, 255))
            c.circle(w / 2, h * 0.53, w * 0.1, fill=(250, 220, 40, 255))
        elif style == "trailer":
            c.rect((3 * k, top, w - 3 * k, bot), fill=shade(col, 0.15), outline=shade(col, -0.4),
                   width=2 * k, radius=3 * k)
            for i in range(1, 6):
                y = top + (bot - top) * i / 6
                c.line([(6 * k, y), (w - 6 * k, y)], shade(col, -0.15), 1.2 * k)
            c.rect((w * 0.42, 0, w * 0.58, top + 3 * k), fill=(60, 60, 60, 255))
        else:
            rad = {"van": 6, "suv": 7, "truck": 5, "buggy": 12}.get(style, 11) * k
            c.rect((inset, top, w - inset, bot), fill=shade(col, -0.35), radius=rad)
            c.rect((inset + 1 * k, top, w - inset - 1 * k, bot - 2 * k), fill=col, radius=rad)
            # windscreen, roof and rear window
            if style == "truck":
                c.rect((inset + 4 * k, h * 0.18, w - inset - 4 * k, h * 0.36), fill=(40, 60, 90, 255), radius=3 * k)
                c.rect((inset + 3 * k, h * 0.4, w - inset - 3 * k, h * 0.92), fill=shade(col, -0.15), radius=3 * k)
            elif style in ("pickup",):
                c.rect((inset + 4 * k, h * 0.22, w - inset - 4 * k, h * 0.34), fill=(40, 60, 90, 255), radius=3 * k)
                c.rect((inset + 4 * k, h * 0.34, w - inset - 4 * k, h * 0.5), fill=shade(col, 0.1), radius=3 * k)
                c.rect((inset + 4 * k, h * 0.55, w - inset - 4 * k, h * 0.93), fill=shade(col, -0.25), radius=2 * k)
            elif style == "buggy":
                c.rect((inset + 6 * k, h * 0.3, w - inset - 6 * k, h * 0.7), fill=(30, 30, 30, 255), radius=4 * k)
                c.line([(inset + 5 * k, h * 0.3), (w - inset - 5 * k, h * 0.7)], (200, 200, 200, 255), 2 * k)
                c.line([(w - inset - 5 * k, h * 0.3), (inset + 5 * k, h * 0.7)], (200, 200, 200, 255), 2 * k)
            else:
                front = {"van": 0.14, "suv": 0.2, "limo": 0.2, "hatch": 0.22}.get(style, 0.26)
                rear = {"van": 0.92, "suv": 0.86, "hatch": 0.8, "limo": 0.84}.get(style, 0.74)
                c.rect((inset + 4 * k, h * front, w - inset - 4 * k, h * (front + 0.13)),
                       fill=(45, 70, 105, 255), radius=4 * k)
                c.rect((inset + 5 * k, h * (front + 0.15), w - inset - 5 * k, h * (rear - 0.12)),
                       fill=shade(col, 0.12), radius=4 * k)
                c.rect((inset + 5 * k, h * (rear - 0.1), w - inset - 5 * k, h * rear),
                       fill=(45, 70, 105, 255), radius=3 * k)
            if two_tone and style not in ("truck", "buggy", "pickup"):
                c.rect((inset + 6 * k, h * 0.42, w - inset - 6 * k, h * 0.6), fill=shade(col, -0.45), radius=3 * k)
            if stripe and style not in ("truck", "buggy"):
                if deco == 1:
                    c.rect((w / 2 - 4 * k, top + 1 * k, w / 2 - 1.5 * k, bot - 3 * k), fill=stripe_col)
                    c.rect((w / 2 + 1.5 * k, top + 1 * k, w / 2 + 4 * k, bot - 3 * k), fill=stripe_col)
                else:
                    c.rect((w / 2 - 5 * k, top + 1 * k, w / 2 + 5 * k, bot - 3 * k), fill=stripe_col)
            if deco == 3 and style not in ("truck",):
                c.circle(w / 2, h * 0.52, 6.5 * k, fill=(250, 250, 250, 255))
                c.text(w / 2, h * 0.52, str(car), 7 * k, fill=(20, 20, 20, 255))
            if spoiler and style not in ("truck", "van", "buggy"):
                c.rect((inset - 1 * k, bot - 6 * k, w - inset + 1 * k, bot - 2.5 * k), fill=shade(col, -0.55), radius=1.5 * k)
            if style == "taxi":
                c.rect((w / 2 - 7 * k, h * 0.47, w / 2 + 7 * k, h * 0.53), fill=(250, 250, 250, 255), radius=2 * k)
            # headlights and tail lights
            c.rect((inset + 2 * k, top, inset + 8 * k, top + 3 * k), fill=(255, 250, 200, 255), radius=1.5 * k)
            c.rect((w - inset - 8 * k, top, w - inset - 2 * k, top + 3 * k), fill=(255, 250, 200, 255), radius=1.5 * k)
            c.rect((inset + 2 * k, bot - 3 * k, inset + 8 * k, bot - 0.5 * k), fill=(200, 20, 20, 255), radius=1.5 * k)
            c.rect((w - inset - 8 * k, bot - 3 * k, w - inset - 2 * k, bot - 0.5 * k), fill=(200, 20, 20, 255), radius=1.5 * k)
        if frame > 1:
            # animated cars: a light bar or neon glow that cycles by frame
            hue = (frame - 1) / 7.0 + car * 0.1
            glow = hsv(hue, 0.9, 1.0)
            c.rect((w * 0.3, h * 0.44, w * 0.7, h * 0.5), fill=glow, radius=2 * k)
            c.rect((0.5 * k, h * 0.3, 2 * k, h * 0.7), fill=glow[:3] + (170,))
            c.rect((w - 2 * k, h * 0.3, w - 0.5 * k, h * 0.7), fill=glow[:3] + (170,))
        elif car in (4, 9, 14, 17, 25, 26, 15, 1, 10, 16):
            c.rect((w * 0.3, h * 0.44, w * 0.7, h * 0.5), fill=(240, 240, 240, 255), radius=2 * k)
        return c.done()
    return f


def frames():
    """(name, sheet, w, h, drawer) of every car frame."""
    out = []
    for car, skin in pairs():
        w, h = SIZE[STYLE_OF[car]]
        sheet = 2 if car <= 17 else 3
        out.append(("carPlay-%d-%d" % (car, skin), sheet, w, h, _car_drawer(car, skin)))
        for n in animated_frames(car, skin):
            out.append(("carPlay-%d-%d-%d" % (car, skin, n), sheet, w, h, _car_drawer(car, skin, n)))
        if car == 33:
            out.append(("carPlay-33-%d-1" % skin, sheet, TRAILER[0], TRAILER[1],
                        _car_drawer(car, skin, trailer=True)))
        out.append(("CarS-%d-%d" % (car, skin), 4, int(w * 2.2), int(h * 2.2), _car_drawer(car, skin)))
    return out


def octagon(w, h, shrink=2.0, cut=0.3):
    """A car-shaped convex outline around the node centre, y down, positive raw area."""
    hw, hh = w / 2.0 - shrink, h / 2.0 - shrink
    c = min(hw, hh) * cut
    p = [(-hw + c, -hh), (hw - c, -hh), (hw, -hh + c), (hw, hh - c), (hw - c, hh),
         (-hw + c, hh), (-hw, hh - c), (-hw, -hh + c)]
    return [util.pt(x, y) for x, y in p]


def car_asset(out, car):
    level.begin("res/Car-%d.lhasset" % car)
    w, h = SIZE[STYLE_OF[car]]
    fix = level.fixture("car", 1, density=0.6, friction=0.3, restitution=0.1)
    phys = level.physics(4, 2, fix, ovalShape=[octagon(w, h)], linearDamping=0.0,
                         angularDamping=0.0, allowSleep=False, bullet=True)
    main = level.sprite("MainCar", "carPlay-%d-1" % car, tags=["CAR"], z=10, nodePhysics=phys)
    # rear wheels and exhausts, in the sprite's own space (y up, origin bottom-left)
    main.add(level.node("wR", at=(w - 4, h * 0.2)))
    main.add(level.node("wL", at=(4, h * 0.2)))
    main.add(level.node("NR", at=(w * 0.62, -2)))
    main.add(level.node("NL", at=(w * 0.38, -2)))
    if car == 33:
        tw, th = TRAILER
        tfix = level.fixture("trailer", 2, density=0.3, friction=0.3, restitution=0.1)
        tphys = level.physics(4, 2, tfix, ovalShape=[octagon(tw, th, cut=0.15)],
                              linearDamping=0.5, angularDamping=2.0, allowSleep=False)
        trailer = main.add(level.sprite("bCar", "carPlay-33-1-1", at=(w / 2, -th / 2 + 6),
                                        tags=["CAR"], z=-1, nodePhysics=tphys))
        # The hitch: a revolute joint under MainCar (not under the asset, which is removed).
        main.add(level.Node("LHRevoluteJoint", "hitch", at=(w / 2, 2),
                            relativePosA=util.pt(0, h / 2 - 2), relativePosB=util.pt(0, -th / 2 + 4),
                            spriteAUUID=main, spriteBUUID=trailer, collideConnected=False,
                            enableLimit=True, lowerAngle=-60.0, upperAngle=60.0,
                            enableMotor=False, maxMotorTorque=0.0, motorSpeed=0.0))
    level.write_asset(out, "Car-%d" % car, [main])


def color_cars(out):
    d = {}
    for car, skin in pairs():
        d["%d.%d" % (car, skin)] = list(skin_color(car, skin))
    util.write_plist(out + "/data/ColorCars.plist", d)


def write(out):
    for car in CARS:
        car_asset(out, car)
    color_cars(out)
