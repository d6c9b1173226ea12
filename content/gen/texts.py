"""The 14 strings files and the 14 missions files."""
import re

from . import util
from .cars import SKINS
from .texts_data import (LANG_FILES, ROWS, PRAISE, CAR_NAMES, UNLOCK, MISSION_TEXT)

# What each run mission level asks (the goals are coded in the run loop).
MISSIONS = [
    (("coins", 50), ("learn",)), (("goal",), ("learn",)), (("shields", 1), ("learn",)),
    (("seconds", 30), ("combo", 15, 1)), (("bigcoins", 5), ("birds", 50)),
    (("score", 4000), ("waves", 1)), (("seconds", 60), ("combo", 10, 5)),
    (("coins", 300), ("carlevel", 2)), (("birds", 100), ("magnetupg",)),
    (("seconds", 120), ("score", 7000)), (("magnets", 5), ("birds", 200)),
    (("shieldupg",), ("combo", 20, 5)), (("waves", 3), ("bigcoins", 20)),
    (("police", 12), ("score", 9000)), (("bigcoins", 20), ("seconds", 120)),
    (("waves", 4), ("combo", 50, 2)), (("coins", 1000), ("shields", 3)),
    (("combo", 75, 1), ("birds", 250)), (("bigcoins", 50), ("combo", 50, 3)),
    (("score", 12000), ("coins", 1500)), (("waves", 4), ("combo", 100, 1)),
    (("train",), ("seconds", 180)), (("birds", 300), ("nitro", 20)),
    (("waves", 4), ("coins", 1500)), (("combo", 30, 6), ("bigcoins", 50)),
    (("score", 15000), ("shields", 3)), (("waves", 4), ("birds", 300)),
    (("combo", 75, 2), ("coins", 1500)), (("waves", 5), ("seconds", 240)),
    (("police", 36), ("combo", 100, 2)),
    (("done",), ("done",)),       # spare entry: read when level 30 is finished
]

CAR_UNLOCK = {3: "share", 15: "wave10", 19: "level15", 23: "luck"}

SKIN_UNLOCK = {
    (1, 3): "wave10car", (3, 7): "wave10car", (6, 4): "wave10car", (13, 7): "wave10car",
    (18, 3): "wave10car", (16, 3): "wave5car", (12, 4): "wave12car",
    (2, 5): ("combo", 50), (5, 4): ("combo", 30), (6, 5): ("combo", 75), (13, 6): ("combo", 75),
    (17, 2): ("combo", 100), (8, 2): "coins4000",
    (20, 2): "share", (17, 4): "share",
    (3, 9): "video", (3, 14): "video", (5, 3): "video", (16, 4): "video", (17, 5): "video",
    (19, 2): "video", (24, 2): "video",
}
for _p in ((4, 2), (12, 3), (13, 5), (15, 2), (16, 2), (21, 6), (22, 3), (25, 2), (26, 2), (27, 2)):
    SKIN_UNLOCK[_p] = "races"
COIN_SKINS = {1: [2], 2: [2, 4], 3: [2, 5, 6, 8, 10, 11, 12, 13, 15], 5: [2], 6: [2, 3], 7: [3],
              11: [2], 12: [2], 13: [3], 15: [3], 17: [3], 19: [3], 21: [2, 3, 5], 22: [2, 4],
              23: [2], 26: [3], 27: [3], 28: [2, 3], 29: [2, 3, 4, 5, 6], 30: [2, 3, 4],
              31: [2, 3], 32: [2, 3], 33: [2, 3, 4]}
for _c, _ss in COIN_SKINS.items():
    for _s in _ss:
        SKIN_UNLOCK.setdefault((_c, _s), "coins")
SKIN_UNLOCK.setdefault((2, 1), "coins")
SKIN_UNLOCK.setdefault((5, 1), "coins")


def unlock_text(kind, lang):
    if isinstance(kind, tuple):
        return UNLOCK[kind[0]][lang].replace("{n}", str(kind[1]))
    return UNLOCK[kind][lang]


def strings(lang):
    d = {}
    for line in ROWS.strip().splitlines():
        cols = line.split("|")
        d[cols[0]] = cols[1 + lang]
    words = re.split(r"(?<=[!！])\s+", PRAISE[lang].strip())
    for i, w in enumerate(words):
        d["Great%d" % (i + 2)] = w
    for i, n in enumerate(CAR_NAMES):
        d["carName%d" % (i + 1)] = n
    for car, kind in CAR_UNLOCK.items():
        d["MissionCar%d" % car] = unlock_text(kind, lang)
    pairs = {(c, s) for c in SKINS for s in range(2, SKINS[c] + 1)} | {(2, 1), (5, 1)}
    for c, s in sorted(pairs):
        d["MissionCar%d.%d" % (c, s)] = unlock_text(SKIN_UNLOCK.get((c, s), "luck"), lang)
    return d


def mission_text(m, lang):
    t = MISSION_TEXT[m[0]][lang]
    if len(m) > 1:
        t = t.replace("{n}", str(m[1]))
    if len(m) > 2:
        t = t.replace("{k}", str(m[2]))
    return t


def write(out):
    # the remote version document, for a local server: "v" must be "1.00v" for races to open
    util.write_text(out + "/data/Data.json", '{"v": "1.00v"}\n')
    for lang, (sfile, mfile) in enumerate(LANG_FILES):
        util.write_plist("%s/%s" % (out, sfile), [strings(lang)])
        entries = [{"T1": mission_text(a, lang), "T2": mission_text(b, lang)} for a, b in MISSIONS]
        util.write_plist("%s/%s" % (out, mfile), entries)
