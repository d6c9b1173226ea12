"""Checks generated data against the inventory of names and the loader's rules."""
import os
import plistlib
import re

import inventory as inv
from gen.texts_data import LANG_FILES

_num = re.compile(r"-?[0-9.]+(?:e-?[0-9]+)?")


def nums(s):
    return [float(v) for v in _num.findall(s or "")]


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def walk(children, parent=None):
    for d in children or []:
        yield d, parent
        yield from walk(d.get("children"), d)


def poly_ok(points):
    p = [nums(s) for s in points]
    if not 3 <= len(p) <= 8:
        return "has %d vertices" % len(p)
    area = sum(p[i][0] * p[(i + 1) % len(p)][1] - p[(i + 1) % len(p)][0] * p[i][1] for i in range(len(p)))
    if area <= 0:
        return "has area %.2f" % area
    for i in range(len(p)):
        for j in range(i):
            if (p[i][0] - p[j][0]) ** 2 + (p[i][1] - p[j][1]) ** 2 < 1.6 ** 2:
                return "has vertices closer than 1.6"
    return None


def sheet_problems(out, n, entries):
    """Frames of sheet n inside the page with their 1-pixel extruded border, no two
    overlapping, the page no wider or taller than a phone draws."""
    from PIL import Image
    from gen.atlas import MAX_SIDE
    with Image.open(os.path.join(out, "res/hd/SpriteSheet%d.png" % n)) as img:
        w, h = img.size
    errs = []
    if max(w, h) > MAX_SIDE:
        errs.append("SpriteSheet%d is %dx%d, over %d" % (n, w, h, MAX_SIDE))
    boxes = []
    for name, e in sorted(entries.items()):
        x, y, fw, fh = nums(e["frame"])
        if e.get("rotated"):
            fw, fh = fh, fw
        box = (x - 1, y - 1, x + fw + 1, y + fh + 1)
        if box[0] < 0 or box[1] < 0 or box[2] > w or box[3] > h:
            errs.append("SpriteSheet%d: frame %s and its border leave the %dx%d page" % (n, name, w, h))
        boxes.append((box, name))
    boxes.sort()
    for i, (a, name) in enumerate(boxes):
        for b, other in boxes[i + 1:]:
            if b[0] >= a[2]:
                break
            if a[1] < b[3] and b[1] < a[3]:
                errs.append("SpriteSheet%d: frames %s and %s overlap" % (n, name, other))
    return errs


def repeat_problems(out):
    """Textures drawn repeat-wrapped must be powers of two (GLES 2 draws others black)."""
    from PIL import Image
    errs = []
    for f in ["res/hd/Texture%d.png" % n for n in range(1, 7)] + ["res/hd/LoadingTile.png"]:
        with Image.open(os.path.join(out, f)) as img:
            if any(v & (v - 1) for v in img.size):
                errs.append("%s is %dx%d, not powers of two" % ((f,) + img.size))
    return errs


def check(out):
    errs = repeat_problems(out)
    for f in inv.FILES:
        if not os.path.isfile(os.path.join(out, f)):
            errs.append("missing file " + f)
    frames = {}
    for n in range(1, 17):
        p = os.path.join(out, "res/hd/SpriteSheet%d.plist" % n)
        if os.path.exists(p):
            entries = load(p)["frames"]
            errs += sheet_problems(out, n, entries)
            for name, e in entries.items():
                frames[name] = (n, e)
    for name in inv.code_frames():
        if name not in frames:
            errs.append("missing frame " + name)
        elif frames[name][0] not in inv.CACHED_SHEETS:
            errs.append("frame %s is in sheet %d, not cached" % (name, frames[name][0]))
    for name, (n, e) in frames.items():
        for sh in e.get("body", {}).get("shapes", []):
            for poly in sh.get("points", []):
                bad = poly_ok(poly)
                if bad:
                    errs.append("body of %s %s" % (name, bad))
    for name in ("Coin-1", "CoinL-1"):
        sh = frames[name][1]["body"]["shapes"][0]
        if sh["restitution"] != 0.007 or sh["sensor"]:
            errs.append("coin body of %s: restitution %s sensor %s" % (name, sh["restitution"], sh["sensor"]))
    # assets
    for a in inv.ASSETS:
        p = os.path.join(out, "res/%s.lhasset.plist" % a)
        if not os.path.exists(p):
            errs.append("missing asset " + a)
            continue
        kids = load(p)["children"]
        nodes = list(walk(kids))
        names = {}
        for d, parent in nodes:
            names.setdefault(d.get("name"), []).append((d, parent))
            if d.get("nodeType") == "LHSprite":
                fr = d.get("spriteName")
                img = d.get("imageFileName", "")
                if fr not in frames:
                    errs.append("%s: sprite %s names missing frame %s" % (a, d.get("name"), fr))
                elif img != "SpriteSheet%d.png" % frames[fr][0]:
                    errs.append("%s: frame %s is not in %s" % (a, fr, img))
                if img == "SpriteSheet11.png":
                    errs.append("%s: uses sheet 11" % a)
            ph = d.get("nodePhysics")
            if ph:
                for poly in ph.get("ovalShape", []):
                    bad = poly_ok(poly)
                    if bad:
                        errs.append("%s: oval of %s %s" % (a, d.get("name"), bad))
                tags = d.get("tags", [])
                if any(t in tags for t in ("SHILD", "MAGNET", "StartAn4", "BUTTONDOOR", "CPOINT", "COIN", "COINL", "CRASH")):
                    if ph.get("genericFixture", {}).get("sensor"):
                        errs.append("%s: %s is a sensor" % (a, d.get("name")))
                if ("COIN" in tags or "COINL" in tags) and ph.get("type") != 2:
                    errs.append("%s: coin %s is not dynamic" % (a, d.get("name")))
            if "FOLCK" in d.get("tags", []) and "PATH" not in d.get("tags", []):
                force = d.get("userPropertyInfo", {}).get("Force", 0)
                if not 2 <= force <= 6:
                    errs.append("%s: police level %s is not 2-6" % (a, force))
            if "FOLCK" in d.get("tags", []):
                if d.get("subclassNodeType") != "ObjectFlock" or d.get("userPropertyName") != "GravityInfo":
                    errs.append("%s: FOLCK node %s is not an ObjectFlock with GravityInfo" % (a, d.get("name")))
                if "PATH" in d.get("tags", []) and not d.get("children"):
                    errs.append("%s: patrol without waypoints" % a)
            if d.get("subclassNodeType") == "ObjectGravity" and d.get("userPropertyName") != "GravityInfo":
                errs.append("%s: ObjectGravity without GravityInfo" % a)

        def need(n, why=""):
            if n not in names:
                errs.append("%s: no node %s %s" % (a, n, why))

        top = {d.get("name") for d in kids}
        if a.startswith(("W1S", "Start", "T", "DieS")):
            for n in ("NodeData", "Back"):
                if n not in top:
                    errs.append("%s: no top-level %s" % (a, n))
            k = int(a[3:]) if a.startswith("W1S") else 0
            if not a.startswith("W1S") or k <= 29 or 200 <= k <= 219:
                if "Start1" not in top:
                    errs.append("%s: no top-level Start1" % a)
            nd = [d for d in kids if d.get("name") == "NodeData"]
            if nd and nums(nd[0].get("anchor")) != [0, 1]:
                errs.append("%s: NodeData anchor is not bottom-left" % a)
        if a == "BG3":
            need("NodeData")
        if a == "T1" and sum(1 for d, _ in nodes if "COIN" in d.get("tags", [])) < 50:
            errs.append("T1: fewer than 50 coins")
        if a == "T2":
            if not any("StartAn4" in d.get("tags", []) for d, _ in nodes):
                errs.append("T2: no StartAn4")
            tr = names.get("train1", [(None, None)])[0][0]
            if not tr or "ANI" not in tr.get("tags", []) or not any(x["name"] == "a3" for x in tr.get("animations", [])):
                errs.append("T2: no train1 with animation a3 and tag ANI")
        if a == "T3" and not any("SHILD" in d.get("tags", []) for d, _ in nodes):
            errs.append("T3: no SHILD")
        if a.startswith("Car-"):
            mc = [d for d in kids if d.get("name") == "MainCar"]
            if not mc or "CAR" not in mc[0].get("tags", []) or mc[0].get("nodePhysics", {}).get("type") != 2:
                errs.append("%s: no dynamic MainCar tagged CAR" % a)
            else:
                cn = {c.get("name") for c in mc[0].get("children", [])}
                for n in ("wR", "wL", "NR", "NL") + (("bCar",) if a == "Car-33" else ()):
                    if n not in cn:
                        errs.append("%s: MainCar has no child %s" % (a, n))
            if any(d.get("nodeType", "").endswith("Joint") for d in kids):
                errs.append("%s: a joint is a direct child of the asset" % a)
        if a.startswith("Poli-"):
            if not any("FOLCK" in d.get("tags", []) and "PCRASH" in d.get("tags", []) for d in kids):
                errs.append("%s: no FOLCK/PCRASH police car" % a)
        if a.startswith("MapMP"):
            n = int(a[5:-1])
            for x in ("Back", "StartPlayer1", "StartPlayer2"):
                need(x)
            if n in (1, 5, 6):
                for k in range(1, 6):
                    hit = names.get("CPOINT%d" % k)
                    if not hit or "CPOINT" not in hit[0][0].get("tags", []):
                        errs.append("%s: no CPOINT%d tagged CPOINT" % (a, k))
            else:
                if not any(t in d.get("tags", []) for d, _ in nodes for t in ("COIN", "COINL")):
                    errs.append("%s: no coins" % a)
        popup_needs = {"GameOver": ["Banner", "Banner2"] + ["Banner-%d" % i for i in range(1, 6)] +
                       ["it%d" % i for i in (1, 2, 3, 4, 5, 6, 9, 10)],
                       "DeathTimer": ["watchVideo", "CoinsC", "NoButton", "Banner"],
                       "Pause": ["Banner", "Audio", "Music", "Exit", "mai"],
                       "ShopS": ["Banner", "ShopB1", "ShopB2", "ShopB3", "Exit"],
                       "CoinsShop": ["Banner", "It1", "Price1", "AM1", "Exit"],
                       "Settings": ["Banner", "Audio", "Music", "Exit", "lan", "cre", "on-off-cheers", "res"],
                       "MessageFree": ["Banner", "UntitledNode", "button", "Exit"],
                       "MessageF": ["Banner", "Yes", "Exit", "RateN"]}
        for n in popup_needs.get(a, []):
            need(n)
    scene_needs = {"res/Loading.lhplist": ["UntitledTexturedShape"],
                   "res/SceneGame.lhplist": ["Camera", "tNote2", "Title", "Misson1", "Misson2", "Miss1Loading",
                                             "Miss2Loading", "Miss1Tick", "Miss2Tick", "TextureBW"],
                   "res/SceneCar.lhplist": ["Banner", "BUYC", "BUYC1", "Play", "MultiP", "EvPlay", "Shop", "BG"],
                   "res/Garage.lhplist": ["l1", "l2", "l3", "buy1", "Buy2", "Back", "upgrade", "name"],
                   "res/SceneGameMP.lhplist": ["TextureBW", "Camera"],
                   "res/SceneMatchWait.lhplist": ["Title", "Wheel", "Searching", "Back"]}
    for path, needs in scene_needs.items():
        root = load(os.path.join(out, path))
        if not root.get("devices"):
            errs.append("%s: no devices" % path)
        found = {}
        for d, _p in walk(root.get("children")):
            found[d.get("name")] = d
            if d.get("nodeType") == "LHSprite" and d.get("spriteName") not in frames:
                errs.append("%s: sprite %s names missing frame %s" % (path, d.get("name"), d.get("spriteName")))
        types = {d.get("nodeType") for d in found.values()}
        if "LHUINode" not in types or "LHGameWorldNode" not in types:
            errs.append("%s: needs a game world and a UI node" % path)
        for n in needs:
            if n not in found:
                errs.append("%s: no node %s" % (path, n))
        for n in ("Misson1", "Misson2"):
            if n in needs and float(found.get(n, {}).get("alpha", 255)) != 0:
                errs.append("%s: %s must start transparent" % (path, n))
    # texts
    keys = inv.text_keys()
    for sfile, mfile in LANG_FILES:
        try:
            s = load(os.path.join(out, sfile))[0]
            for k in keys:
                if not s.get(k):
                    errs.append("%s: no text %s" % (sfile, k))
        except (OSError, IndexError, KeyError) as e:
            errs.append("%s: %s" % (sfile, e))
        try:
            m = load(os.path.join(out, mfile))
            if len(m) < 31 or not all(e.get("T1") and e.get("T2") for e in m):
                errs.append("%s: fewer than 31 complete entries" % mfile)
        except OSError as e:
            errs.append("%s: %s" % (mfile, e))
    en = load(os.path.join(out, LANG_FILES[0][0]))[0]
    for sfile, _ in LANG_FILES[1:]:
        s = load(os.path.join(out, sfile))[0]
        same = [k for k in keys if s.get(k) == en.get(k) and not k.startswith("carName")]
        if len(same) > len(keys) // 10:
            errs.append("%s: %d texts are English copies" % (sfile, len(same)))
    for name, anims in inv.SKELETON_ANIMATIONS.items():
        errs += check_skeleton(out, name, anims)
    cc = load(os.path.join(out, "data/ColorCars.plist"))
    for c in inv.SKINS:
        for s in range(1, inv.SKINS[c] + 1):
            if "%d.%d" % (c, s) not in cc:
                errs.append("ColorCars: no %d.%d" % (c, s))
    return errs


def check_skeleton(out, name, anims):
    import json
    from PIL import Image
    errs = []
    base = os.path.join(out, "Spine", name)
    try:
        lines = [l.split() for l in open(base + ".atlas", encoding="utf-8")
                 if l.strip() and not l.startswith("#")]
        page = Image.open(os.path.join(out, "Spine", lines[0][0]))
        regions = {}
        for l in lines[1:]:
            x, y, w, h = (int(v) for v in l[1:5])
            regions[l[0]] = (w, h)
            if x < 0 or y < 0 or x + w > page.width or y + h > page.height:
                errs.append("%s.atlas: region %s outside the page" % (name, l[0]))
        skel = json.load(open(base + ".json", encoding="utf-8"))
    except (OSError, ValueError, IndexError) as e:
        return ["%s: %s" % (name, e)]
    bones = set()
    for b in skel["bones"]:
        if b is not skel["bones"][0] and b.get("parent") not in bones:
            errs.append("%s: bone %s has no earlier parent" % (name, b["name"]))
        bones.add(b["name"])
    for s in skel.get("slots", []):
        if s["bone"] not in bones:
            errs.append("%s: slot %s on unknown bone" % (name, s["name"]))
    for slot, atts in skel.get("attachments", {}).items():
        for an, a in atts.items():
            if a.get("region", an) not in regions:
                errs.append("%s: attachment %s names no region" % (name, an))
    for a in anims:
        if a not in skel.get("animations", {}):
            errs.append("%s: no animation %s" % (name, a))
    return errs
