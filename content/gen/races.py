"""Race maps "MapMP1A" ... "MapMP11A": racing loops with five checkpoints, and coin arenas."""
import math

from . import level, util
from .level import node, sprite, physics, fixture
from .pieces import Piece, TILE, static_body, gravity_info

RACING = {1: (10, 12, 0), 4: (9, 14, 1), 5: (12, 11, 2), 6: (11, 15, 3), 11: (10, 10, 4)}
COINS = {2: (10, 10), 3: (9, 11), 7: (10, 12), 8: (12, 10), 9: (11, 11), 10: (10, 13)}
BAND = 2 * TILE


def _ground(p, cols, rows, road):
    for i in range(cols):
        for j in range(rows):
            f = "ground-asphalt" if road(i, j) else "ground-grass"
            p.back.add(sprite("g%d_%d" % (i, j), f, at=(i * TILE + TILE / 2, j * TILE + TILE / 2),
                              scale=(1.01, 1.01)))


def _wall(p, name, x, y, w, h, tags=(), kerb=True):
    p.add(node(name, at=(x + w / 2, y + h / 2), size=(w, h), tags=list(tags),
               nodePhysics=static_body(0, friction=0.2, restitution=0.2)))
    if not kerb:
        return
    # a visible kerb along the wall
    n = max(1, int(max(w, h) // 150))
    for k in range(n):
        if w >= h:
            p.decal("barrier", x + (k + 0.5) * w / n, y + h / 2, scale=1.0)
        else:
            p.decal("barrier", x + w / 2, y + (k + 0.5) * h / n, rot=90, scale=1.0)


def _outer_walls(p, mw, mh):
    t = 40
    _wall(p, "wallS", 0, -t, mw, t)
    _wall(p, "wallN", 0, mh, mw, t)
    _wall(p, "wallW", -t, 0, t, mh)
    _wall(p, "wallE", mw, 0, t, mh)


def _checkpoint(p, k, x, y, horizontal):
    if horizontal:
        w, h = 40, BAND
    else:
        w, h = BAND, 40
    p.add(node("CPOINT%d" % k, at=(x, y), size=(w, h), tags=["CPOINT"],
               nodePhysics=static_body(0)))
    p.decal("CheckFlag", x, y, rot=90 if horizontal else 0, scale=BAND / 200.0)


def racing_map(out, n):
    cols, rows, variant = RACING[n]
    mw, mh = cols * TILE, rows * TILE
    p = Piece("MapMP%dA" % n, "map%d" % n, mw, mh)
    band_cells = 1.5
    _ground(p, cols, rows, lambda i, j: i < 2 or j < 2 or i >= cols - 2 or j >= rows - 2)
    p.add(node("NodeData", at=(0, 0), size=(mw, mh), anchor=(0, 0)))
    _outer_walls(p, mw, mh)
    # the infield is one solid block with trees on it
    inf = (BAND, BAND, mw - 2 * BAND, mh - 2 * BAND)
    _wall(p, "infield", *inf, kerb=False)
    p.reserve(mw / 2, mh / 2, min(inf[2], inf[3]) / 2 + 40)
    r = p.r
    for _ in range(10):
        x, y = r.uniform(inf[0] + 60, inf[0] + inf[2] - 60), r.uniform(inf[1] + 60, inf[1] + inf[3] - 60)
        p.decal(r.choice(["tree-1", "tree-2", "tree-3", "tree-4"]), x, y)
    # checkpoints in driving order: up the left side, right along the top, down, back left
    _checkpoint(p, 1, BAND / 2, mh * 0.45, False)
    _checkpoint(p, 2, mw * 0.5, mh - BAND / 2, True)
    _checkpoint(p, 3, mw - BAND / 2, mh * 0.5, False)
    _checkpoint(p, 4, mw * 0.66, BAND / 2, True)
    _checkpoint(p, 5, mw * 0.33, BAND / 2, True)
    p.add(node("StartPlayer1", at=(BAND * 0.3, mh * 0.45 + 140)))
    p.add(node("StartPlayer2", at=(BAND * 0.7, mh * 0.45 + 140)))
    # coins along the straights, a chicane of moving blocks on one side
    p.coin_line(BAND / 2, mh * 0.55, 0, 46, 10)
    p.coin_line(mw * 0.3, mh - BAND / 2, 46, 0, 8)
    p.coin_line(mw - BAND / 2, mh * 0.7, 0, -46, 8)
    for k in range(2 + variant % 3):
        x = mw - BAND * (0.3 + 0.4 * (k % 2))
        y = mh * 0.3 + k * 150
        p.add(sprite("MOVINGOB", "container-%d" % (1 + k % 3), at=(x, y), tags=["MOVINGOB"], rot=90,
                     nodePhysics=physics(0, 2, fixture("box", 11, 2.0, 0.5, 0.1),
                                         linearDamping=2.0, angularDamping=2.0)))
    if variant % 2 == 0:
        p.add(node("GRAVITYNODE", at=(mw * 0.5, BAND / 2), size=(300, BAND * 0.8),
                   tags=["GRAVITYNODE"], **gravity_info(12, -1, 0)))
        p.decal("speedstrip", mw * 0.5, BAND / 2, rot=270)
    p.birds(BAND / 2, mh * 0.8, 3)
    p.write_map(out)


def coin_map(out, n):
    cols, rows = COINS[n]
    mw, mh = cols * TILE, rows * TILE
    p = Piece("MapMP%dA" % n, "map%d" % n, mw, mh)
    r = p.r
    base = ["grass", "sand", "dirt", "asphalt"][n % 4]
    for i in range(cols):
        for j in range(rows):
            p.back.add(sprite("g%d_%d" % (i, j), "ground-%s" % base,
                              at=(i * TILE + TILE / 2, j * TILE + TILE / 2), scale=(1.01, 1.01)))
    p.add(node("NodeData", at=(0, 0), size=(mw, mh), anchor=(0, 0)))
    _outer_walls(p, mw, mh)
    p.add(node("StartPlayer1", at=(mw / 2 - 60, 200)))
    p.add(node("StartPlayer2", at=(mw / 2 + 60, 200)))
    p.reserve(mw / 2, 400, 260)
    for _ in range(4 + n % 3):
        s = p.spot(120, avoid_roads=False)
        if s:
            r.choice([p.house, p.container, p.tree, p.rock])(*s)
    for _ in range(8):
        s = p.spot(130, avoid_roads=False)
        if s:
            if r.random() < 0.5:
                p.coin_arc(s[0], s[1], 110, 0, math.pi * 2 * 11 / 12, 12)
            else:
                a = r.uniform(0, math.pi)
                p.coin_line(s[0], s[1], math.cos(a) * 46, math.sin(a) * 46, 9)
            p.reserve(s[0], s[1], 130)
    for _ in range(4):
        s = p.spot(40, avoid_roads=False)
        if s:
            p.coin(s[0], s[1], True)
    for _ in range(2):
        s = p.spot(80, avoid_roads=False)
        if s:
            p.add(sprite("MOVINGOB", "container-2", at=s, tags=["MOVINGOB"],
                         nodePhysics=physics(0, 2, fixture("box", 11, 2.0, 0.5, 0.1),
                                             linearDamping=2.0, angularDamping=2.0)))
    s = p.spot(130, avoid_roads=False)
    if s:
        a = r.choice([0, 90, 180, 270])
        p.add(node("GRAVITYNODE", at=s, size=(120, 240) if a % 180 == 0 else (240, 120),
                   tags=["GRAVITYNODE"],
                   **gravity_info(12, round(math.sin(math.radians(a)), 6), round(math.cos(math.radians(a)), 6))))
        p.decal("speedstrip", s[0], s[1], rot=a)
        p.reserve(s[0], s[1], 130)
    s = p.spot(90, avoid_roads=False)
    if s:
        p.fan(*s)
    for _ in range(2):
        s = p.spot(80, avoid_roads=False)
        if s:
            p.birds(s[0], s[1], 4)
    if n in (7, 9):
        p.door_gate(mh * 0.7)
    if n == 2:
        p.add(sprite("Ball", "GUI_Coin", at=(mw / 2, mh / 2), scale=(1.6, 1.6),
                     nodePhysics=physics(1, 2, fixture("ball", 12, 0.2, 0.2, 0.8), linearDamping=0.5)))
    p.write_map(out)


def write(out):
    for n in sorted(RACING):
        racing_map(out, n)
    for n in sorted(COINS):
        coin_map(out, n)
