"""Terrain pieces: "W1S1" ... "W1S258", "Start1" ... "Start8", "T1" ... "T3", "DieS1", "BG3",
and the police assets "Poli-1" ... "Poli-6".

A piece is 6 x 6 ground tiles of 256 points. Its "NodeData" is sized so that the stream's
enlargement (x 1.13, x 1.05) gives exactly the drawn extent, so neighbours meet edge to edge.
"""
import math

from . import level, util
from .cars import octagon
from .level import node, sprite, physics, fixture, Node

TILE = 256
N = 6
S = TILE * N
NODE_W, NODE_H = S / 1.13, S / 1.05
COIN_GAP = 46

# Police level (the GravityInfo Force, 2-6) of each police asset: later waves, which may draw
# higher asset numbers, bring faster cars.
POLICE_FORCE = {1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 6: 6}


def gravity_info(force=0.0, x=0.0, y=0.0):
    return {"userPropertyName": "GravityInfo",
            "userPropertyInfo": {"Force": float(force), "XValue": float(x), "YValue": float(y)}}


def static_body(shape=0, friction=0.4, restitution=0.1, **kw):
    return physics(shape, 0, fixture("obstacle", 3, 1.0, friction, restitution), **kw)


class Piece:
    def __init__(self, key, seed, width=S, height=S):
        level.begin("res/%s.lhasset" % key)
        self.key = key
        self.W, self.H = width, height
        self.r = util.rng("piece", seed)
        self.nodes = []
        self.back = node("Back", at=(0, 0), size=(0, 0), z=-10)
        self.busy = []          # (x, y, radius) kept clear of new obstacles
        self.road_cells = set()
        self.coins = 0

    # -- occupancy ----------------------------------------------------------------------
    def free(self, x, y, rad):
        if x - rad < 8 or y - rad < 8 or x + rad > self.W - 8 or y + rad > self.H - 8:
            return False
        for bx, by, br in self.busy:
            if (bx - x) ** 2 + (by - y) ** 2 < (br + rad) ** 2:
                return False
        return True

    def on_road(self, x, y, rad):
        """Whether a circle touches a road cell (a tile's road runs its whole width)."""
        for cx in {int((x - rad) // TILE), int(x // TILE), int((x + rad) // TILE)}:
            for cy in {int((y - rad) // TILE), int(y // TILE), int((y + rad) // TILE)}:
                if (cx, cy) in self.road_cells:
                    return True
        return False

    def reserve(self, x, y, rad):
        self.busy.append((x, y, rad))

    def spot(self, rad, tries=40, avoid_roads=True):
        for _ in range(tries):
            x, y = self.r.uniform(rad, self.W - rad), self.r.uniform(rad, self.H - rad)
            if avoid_roads and self.on_road(x, y, rad):
                continue
            if self.free(x, y, rad):
                return x, y
        return None

    # -- ground ---------------------------------------------------------------------------
    def ground(self, base, vroads=(), hroads=()):
        for i in range(N):
            for j in range(N):
                cx, cy = i * TILE + TILE / 2, j * TILE + TILE / 2
                v, h = i in vroads, j in hroads
                if v and h:
                    f, rot = "road-x", 0
                elif v:
                    f, rot = "road-v", 0
                elif h:
                    f, rot = "road-v", 90
                else:
                    f, rot = "ground-%s" % base, 0
                if v or h:
                    self.road_cells.add((i, j))
                self.back.add(sprite("g%d_%d" % (i, j), f, at=(cx, cy), rot=rot, scale=(1.01, 1.01)))

    def decal(self, frame, x, y, rot=0, scale=1.0):
        self.back.add(sprite(frame, frame, at=(x, y), rot=rot, scale=(scale, scale), z=1))

    def add(self, n):
        self.nodes.append(n)
        return n

    # -- content --------------------------------------------------------------------------
    def start(self, x, y):
        self.add(node("Start1", at=(x, y)))
        self.reserve(x, y + 200, 230)

    def obstacle(self, frame, x, y, tags, rot=0, shape=0, oval=None, z=5, name=None):
        kw = {}
        if oval:
            kw["ovalShape"] = [oval]
            shape = 4
        n = sprite(name or frame, frame, at=(x, y), tags=tags, rot=rot, z=z,
                   nodePhysics=static_body(shape, **kw))
        self.add(n)
        return n

    def tree(self, x, y):
        f = self.r.choice(["tree-1", "tree-2", "tree-3", "tree-4", "exdliss-2_0000_Layer-97",
                           "exdliss-2_0021_Layer-86"])
        _s, w, _h = level.FRAME_SIZES[f]
        trunk = [util.pt(*p) for p in _circle(w * 0.28, 8)]
        self.obstacle(f, x, y, ["CRASH", "TILE"], oval=trunk, z=7)
        self.reserve(x, y, w * 0.45)

    def rock(self, x, y):
        f = self.r.choice(["rock-1", "exdliss-3_0050_Layer-28"])
        _s, w, _h = level.FRAME_SIZES[f]
        self.obstacle(f, x, y, ["CRASH", "TILE"], oval=[util.pt(*p) for p in _circle(w * 0.4, 7)])
        self.reserve(x, y, w * 0.5)

    def house(self, x, y):
        f = "house-%d" % self.r.randint(1, 6)
        _s, w, h = level.FRAME_SIZES[f]
        self.obstacle(f, x, y, ["CRASH", "CUNT4"])
        self.reserve(x, y, max(w, h) * 0.62)

    def container(self, x, y):
        f = "container-%d" % self.r.randint(1, 3)
        rot = self.r.choice([0, 90, 30, -30])
        self.obstacle(f, x, y, ["CRASH", "CUNT1"], rot=rot)
        self.reserve(x, y, 105)

    def blocks(self, x, y):
        for k in range(self.r.randint(2, 4)):
            bx, by = x + (k % 2) * 64, y + (k // 2) * 64
            self.obstacle("block-1", bx, by, ["CRASH", "TILE"], name="block")
        self.reserve(x + 32, y + 32, 100)

    def glass(self, x, y):
        f = self.r.choice(["glass-1", "glass-2"])
        self.obstacle(f, x, y, ["CRASH", "GLASS1" if f == "glass-1" else "GLASS2"])
        self.reserve(x, y, 100)

    def coin_line(self, x0, y0, dx, dy, count, large_every=0):
        for k in range(count):
            x, y = x0 + dx * k, y0 + dy * k
            if not (20 < x < self.W - 20 and 20 < y < self.H - 20):
                continue
            big = large_every and (k + 1) % large_every == 0
            self.coin(x, y, big)

    def coin(self, x, y, big=False):
        f = "CoinL-1" if big else "Coin-1"
        self.add(sprite("CoinL" if big else "Coin", f, at=(x, y), tags=["COINL" if big else "COIN"], z=6,
                        nodePhysics=physics(6, 2, fixture("coin", 7, 0.1, 0.0, 0.007),
                                            linearDamping=3.0, fixedRotation=True)))
        self.coins += 1

    def coin_arc(self, cx, cy, rad, a0, a1, count):
        for k in range(count):
            a = a0 + (a1 - a0) * k / max(1, count - 1)
            self.coin(cx + math.cos(a) * rad, cy + math.sin(a) * rad)

    def pickup(self, kind, x, y):
        tag, f = ("SHILD", "PickShield") if kind == "shield" else ("MAGNET", "PickMagnet")
        self.add(sprite(tag, f, at=(x, y), tags=[tag], z=6,
                        nodePhysics=physics(1, 0, fixture(tag.lower(), 8, 1.0, 0.0, 0.0))))
        self.reserve(x, y, 50)

    def birds(self, x, y, count):
        for k in range(count):
            a = self.r.uniform(0, math.pi * 2)
            d = self.r.uniform(0, 70)
            self.add(sprite("Bird", "Bird1-3", at=(x + math.cos(a) * d, y + math.sin(a) * d),
                            tags=["BIRD"], rot=self.r.uniform(0, 360), z=12))

    def traffic(self, x, y, rot):
        f = "traffic-%d" % self.r.randint(1, 6)
        _s, w, h = level.FRAME_SIZES[f]
        self.add(sprite("traffic", f, at=(x, y), rot=rot, tags=["CCAR", "CRASH"], z=8,
                        nodePhysics=physics(4, 2, fixture("traffic", 4, 1.2, 0.4, 0.1),
                                            ovalShape=[octagon(w, h)], linearDamping=1.5,
                                            angularDamping=3.0)))
        self.reserve(x, y, 60)

    def patrol(self, pts):
        style_force = self.r.choice([2, 3, 4])
        x, y = pts[0]
        n = sprite("PolicePatrol", "Poli-%d-1" % {2: 5, 3: 6, 4: 1}[style_force], at=(x, y),
                   tags=["FOLCK", "PATH", "PCRASH"], z=9, subclassNodeType="ObjectFlock",
                   nodePhysics=physics(4, 2, fixture("police", 5, 0.8, 0.3, 0.1),
                                       ovalShape=[octagon(44, 86)], linearDamping=1.0,
                                       angularDamping=4.0), **gravity_info(style_force))
        # waypoints are children, positioned in the sprite's own space
        for k, (px, py) in enumerate(pts):
            n.add(node("wp%d" % (k + 1), at=(px - x + 22, py - y + 43)))
        self.add(n)

    def train(self, col):
        x = col * TILE + TILE / 2
        for j in range(N):
            self.back.add(sprite("rails", "rails", at=(x, j * TILE + TILE / 2), z=2))
        _s, tw, th = level.FRAME_SIZES["train"]
        n = sprite("train", "train", at=(x, -th), tags=["ANI", "CRASH", "TRAIN"], z=9,
                   nodePhysics=physics(0, 1, fixture("train", 9, 5.0, 0.5, 0.0)))
        fps, total = 30, 210 + self.r.randint(0, 90)
        n.extra["animations"] = [move_animation("run", n, [(0, (x, -th)), (total, (x, S + th))],
                                                fps=fps, active=True, reps=0)]
        self.add(n)
        for j in range(N):
            self.road_cells.add((col, j))
        self.reserve(x, S / 2, 0)
        return n

    def speed_strip(self, x, y, rot):
        # the zone's rectangle ignores rotation, so it is sized upright and only the decal turns
        a = math.radians(rot)
        self.decal("speedstrip", x, y, rot=rot)
        size = (120, 240) if rot % 180 == 0 else (240, 120)
        self.add(Node("LHNode", "SpeedZone", at=(x, y), size=size,
                      subclassNodeType="ObjectGravity",
                      **gravity_info(0, round(math.sin(a), 6), round(math.cos(a), 6))))

    def fan(self, x, y):
        n = sprite("fan", "fan", at=(x, y), tags=["FAN", "CRASH", "TILE"], z=6,
                   nodePhysics=physics(1, 1, fixture("fan", 6, 1.0, 0.2, 0.2), angularVelocity=2.5))
        self.add(n)
        self.reserve(x, y, 90)

    def door_gate(self, y):
        """A wall across the piece with a sliding door; a button before it opens it."""
        group = self.add(node("DoorGroup", at=(0, 0), size=(0, 0)))
        gap_x = self.r.choice([2, 3]) * TILE * self.W / S
        for x in range(80, int(self.W), 160):
            if abs(x - gap_x) < 170:
                continue
            group.add(sprite("wall", "barrier", at=(x, y),
                             nodePhysics=static_body(0)))
        for k, side in ((1, -1), (2, 1)):
            dx = gap_x + side * 45
            anchor = group.add(node("DoorPost%d" % k, at=(dx + side * 60, y), size=(20, 20),
                                    nodePhysics=static_body(0)))
            d = group.add(sprite("door%d" % k, "door", at=(dx, y), scale=(0.5, 1),
                                 nodePhysics=physics(0, 2, fixture("door", 10, 4.0, 0.5, 0.0),
                                                     linearDamping=8.0, fixedRotation=True)))
            group.add(Node("LHPrismaticJoint", "DOOR%d" % k, at=(dx, y),
                           relativePosA=util.pt(0, 0), relativePosB=util.pt(0, 0),
                           spriteAUUID=anchor, spriteBUUID=d, collideConnected=False,
                           enablePrismaticLimit=True, enablePrismaticMotor=False,
                           lowerTranslation=0.0, upperTranslation=-side * 110.0,
                           maxMotorForce=400.0, prismaticMotorSpeed=-side * 3.0,
                           axis=util.pt(-1, 0)))
        group.add(sprite("BUTTONDOOR", "exdliss-3_0017_Layer-46", at=(gap_x, y - 170),
                         tags=["BUTTONDOOR"], z=4, nodePhysics=static_body(1, restitution=0.0)))
        self.reserve(gap_x, y, 0)
        for x in range(0, int(self.W), 120):
            self.reserve(x, y, 60)
        self.reserve(gap_x, y - 170, 60)

    def police_post(self, x, y):
        post = self.add(node("PoliceH", at=(0, 0), size=(0, 0)))
        for k in range(2):
            post.add(sprite("parked", "policeParked", at=(x + k * 60, y), rot=90 + k * 15,
                            tags=["CRASH"], nodePhysics=static_body(0)))
        post.add(sprite("barrier", "barrier", at=(x + 30, y - 80), tags=["CRASH", "TILE"],
                        nodePhysics=static_body(0)))
        self.reserve(x + 30, y - 20, 130)

    def write(self, out):
        data = node("NodeData", at=(0, 0), size=(NODE_W, NODE_H), anchor=(0, 0))
        level.write_asset(out, self.key, [data, self.back] + self.nodes)

    def write_map(self, out):
        """Race maps bring their own "NodeData"."""
        level.write_asset(out, self.key, [self.back] + self.nodes)


def _circle(r, n):
    return [(math.cos(-i * 2 * math.pi / n) * r, math.sin(-i * 2 * math.pi / n) * r) for i in range(n)][::-1]


def move_animation(name, n, keys, fps=30, active=True, reps=0):
    """A position track: keys are (frame, (x, y)) in the parent asset's space (y up)."""
    frames = []
    for fi, (x, y) in keys:
        frames.append({"frameIndex": int(fi), "positions": {n.uuid: util.pt(x, -y)}})
    return {"name": name, "repetitions": reps, "totalFrames": float(keys[-1][0]), "fps": float(fps),
            "active": bool(active),
            "properties": {"position": {"type": "LHPositionProperty", "Frames": frames}}}


# --- the layouts ------------------------------------------------------------------------

def _difficulty(k):
    if k <= 29 or 200 <= k <= 219:
        return 0
    if k <= 80:
        return 1
    if k <= 160:
        return 2
    return 3


def run_piece(out, key, seed, diff, extras=True, base=None):
    p = Piece(key, seed)
    r = p.r
    base = base or r.choices(["grass", "sand", "dirt", "asphalt"], [6, 3, 2, 1])[0]
    pattern = r.choice(["v", "h", "x", "xx", "none", "v2"])
    vroads = {"v": [r.randint(1, 4)], "x": [r.randint(1, 4)], "xx": [1, 4], "v2": [1, 4]}.get(pattern, [])
    hroads = {"h": [r.randint(1, 4)], "x": [r.randint(1, 4)], "xx": [2]}.get(pattern, [])
    has_train = extras and diff >= 1 and r.random() < 0.14
    if has_train:
        free_cols = [c for c in range(N) if c not in vroads]
        tcol = r.choice(free_cols)
    p.ground(base, vroads, hroads)
    # start point: the middle of a road if there is one, else the middle
    sx = vroads[0] * TILE + TILE / 2 if vroads else S / 2
    if has_train and abs(sx - (tcol * TILE + TILE / 2)) < TILE:
        sx = ((tcol + 3) % N) * TILE + TILE / 2
    p.start(sx, S * 0.25)
    if has_train:
        p.train(tcol)
    for _ in range(r.randint(0, 2)):
        s = p.spot(170, avoid_roads=True)
        if s:
            f = r.choice(["pond-1", "pond-2", "pond-3", "sandpatch-1", "sandpatch-2", "sandpatch-3"])
            p.decal(f, s[0], s[1], rot=r.choice([0, 90, 180, 270]))
            p.reserve(s[0], s[1], 170)
    # coins along the roads, then arcs and lines on open ground
    for c in vroads:
        x = c * TILE + TILE / 2 + r.choice([-40, 0, 40])
        y0 = r.uniform(100, 500)
        p.coin_line(x, y0, 0, COIN_GAP, r.randint(8, 18), large_every=r.choice([0, 0, 6]))
    for j in hroads:
        y = j * TILE + TILE / 2 + r.choice([-40, 0, 40])
        x0 = r.uniform(100, 500)
        p.coin_line(x0, y, COIN_GAP, 0, r.randint(8, 18), large_every=r.choice([0, 0, 7]))
    for _ in range(r.randint(1, 3)):
        s = p.spot(140)
        if s:
            if r.random() < 0.5:
                p.coin_arc(s[0], s[1], 110, r.uniform(0, 3), r.uniform(3.5, 6), r.randint(6, 12))
            else:
                a = r.uniform(0, math.pi)
                p.coin_line(s[0], s[1], math.cos(a) * COIN_GAP, math.sin(a) * COIN_GAP, r.randint(5, 9))
            p.reserve(s[0], s[1], 140)
    if r.random() < 0.35:
        s = p.spot(40)
        if s:
            p.coin(s[0], s[1], True)
    # power-ups
    if r.random() < 0.3 + 0.05 * diff:
        s = p.spot(50)
        if s:
            p.pickup(r.choice(["shield", "magnet"]), *s)
    # obstacles by difficulty
    counts = [(4, 2, 0, 0, 0), (6, 3, 1, 1, 1), (8, 3, 2, 2, 1), (10, 4, 3, 2, 2)][diff]
    n_tree, n_rock, n_house, n_cont, n_misc = counts
    for fn, n in ((p.house, n_house), (p.container, n_cont), (p.tree, n_tree + r.randint(0, 3)),
                  (p.rock, n_rock)):
        for _ in range(n):
            s = p.spot(110)
            if s:
                fn(*s)
    for _ in range(n_misc):
        s = p.spot(110)
        if s:
            r.choice([p.blocks, p.glass, p.fan])(*s)
    # traffic on the roads
    for c in vroads:
        if r.random() < 0.5 + 0.15 * diff:
            y = r.uniform(S * 0.55, S * 0.9)
            x = c * TILE + TILE / 2 + r.choice([-50, 50])
            if p.free(x, y, 50):
                p.traffic(x, y, r.choice([0, 180]))
    for j in hroads:
        if r.random() < 0.4 + 0.15 * diff:
            x = r.uniform(100, S - 100)
            y = j * TILE + TILE / 2 + r.choice([-50, 50])
            if p.free(x, y, 50):
                p.traffic(x, y, r.choice([90, 270]))
    # birds on open ground
    for _ in range(r.randint(1, 3)):
        s = p.spot(80)
        if s:
            p.birds(s[0], s[1], r.randint(3, 6))
            p.reserve(s[0], s[1], 80)
    if extras and diff >= 1 and r.random() < 0.2:
        s = p.spot(80)
        if s:
            p.speed_strip(s[0], s[1], r.choice([0, 90, 180, 270]))
            p.reserve(s[0], s[1], 130)
    if extras and diff >= 2 and r.random() < 0.3:
        for _ in range(8):
            y = r.uniform(S * 0.3, S * 0.7)
            pts = [(r.uniform(200, S - 200), y + r.uniform(-250, 250)) for _ in range(3)]
            if all(p.free(x, y, 30) for x, y in pts):
                p.patrol(pts)
                break
    if extras and diff >= 1 and r.random() < 0.25:
        s = p.spot(110, tries=80)
        if s:
            p.police_post(s[0] - 30, s[1] + 20)
    if extras and diff >= 2 and r.random() < 0.12:
        y = S * 0.75
        if p.free(S / 2, y, 0):
            p.door_gate(y)
    return p


def tutorial(out, name):
    p = Piece(name, name)
    p.ground("grass", [2], [])
    x = 2 * TILE + TILE / 2
    p.start(x, S * 0.15)
    if name == "T1":
        # a coin road: plenty of coins (the first mission asks for 50 in the run)
        p.coin_line(x, S * 0.3, 0, COIN_GAP, 24)
        p.coin_arc(x - 300, S * 0.6, 200, 0.0, math.pi, 14)
        p.coin_arc(x + 300, S * 0.4, 200, math.pi, 2 * math.pi, 14)
        for k in range(6):
            p.coin(x - 500 + k * 50, S * 0.85)
        for k in range(4):
            p.coin(x + 500, S * 0.6 + k * COIN_GAP)
        for xx in (200, S - 200):
            p.tree(xx, S * 0.9)
        p.birds(S - 250, S * 0.3, 4)
    elif name == "T2":
        # drive to the goal zone; the train crosses once the panel has arrived
        p.decal("CheckFlag", x, S * 0.8, scale=1.2)
        _s, tw, th = level.FRAME_SIZES["train"]
        ty = S * 0.55
        for i in range(N):
            p.back.add(sprite("rails", "rails", at=(i * TILE + TILE / 2, ty), rot=90, z=2))
        tr = sprite("train1", "train", at=(-th, ty), rot=90, tags=["ANI", "CRASH", "TRAIN"], z=9,
                    nodePhysics=physics(0, 1, fixture("train", 9, 5.0, 0.5, 0.0)))
        tr.extra["animations"] = [move_animation("a3", tr, [(0, (-th, ty)), (240, (S + th, ty))],
                                                 fps=30, active=False, reps=1)]
        p.add(tr)
        p.add(node("StartAn4", at=(x, S * 0.8), size=(200, 120), tags=["StartAn4"],
                   nodePhysics=static_body(0)))
        p.coin_line(x, S * 0.3, 0, COIN_GAP, 6)
    else:
        # shields to pick up, with a few obstacles to try them on
        for k, y in enumerate((0.35, 0.55, 0.75)):
            p.pickup("shield", x + (k - 1) * 160, S * y)
        for xx, yy in ((x - 300, S * 0.5), (x + 300, S * 0.65), (x - 250, S * 0.85)):
            p.rock(xx, yy)
        p.coin_line(x, S * 0.4, 0, COIN_GAP, 10)
    p.write(out)


def background(out):
    """BG3: scenery drawn under the terrain stream (no bodies)."""
    level.begin("res/BG3.lhasset")
    w = h = 2048
    data = node("NodeData", at=(0, 0), size=(w, h), anchor=(0, 0))
    deco = []
    r = util.rng("bg3")
    for k in range(14):
        f = r.choice(["tree-1", "tree-2", "tree-3", "rock-1", "sandpatch-1", "pond-2"])
        deco.append(sprite("deco", f, at=(r.uniform(0, w), r.uniform(0, h)), rot=r.uniform(0, 360),
                           alpha=150, z=-1))
    level.write_asset(out, "BG3", [data] + deco)


def police_asset(out, n):
    level.begin("res/Poli-%d.lhasset" % n)
    force = POLICE_FORCE[n]
    style = {2: 5, 3: 6, 4: 1, 5: 3, 6: 4}.get(force, 2)
    s = sprite("police", "Poli-%d-1" % style, tags=["FOLCK", "PCRASH"], z=10,
               subclassNodeType="ObjectFlock",
               nodePhysics=physics(4, 2, fixture("police", 5, 0.8, 0.3, 0.1),
                                   ovalShape=[octagon(44, 86)], linearDamping=1.0, angularDamping=4.0),
               **gravity_info(force))
    level.write_asset(out, "Poli-%d" % n, [s])


def write(out):
    for k in range(1, 259):
        run_piece(out, "W1S%d" % k, k, _difficulty(k)).write(out)
    # first pieces by car theme: 1-3 winter (car 14), 4-5 desert (cars 4, 10), 6-8 autumn
    for k in range(1, 9):
        base = "snow" if k <= 3 else "sand" if k <= 5 else "dirt"
        run_piece(out, "Start%d" % k, 1000 + k, 0, extras=False, base=base).write(out)
    run_piece(out, "DieS1", 2000, 0, extras=False).write(out)
    for t in ("T1", "T2", "T3"):
        tutorial(out, t)
    background(out)
    for n in range(1, 7):
        police_asset(out, n)
