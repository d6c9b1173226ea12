"""Every name the game composes, as lists (used by the self-check until the game's validator
takes over)."""
from gen.cars import SKINS, animated_frames

CACHED_SHEETS = [1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 16, 9]


def r(fmt, a, b):
    return [fmt % i for i in range(a, b + 1)]


def code_frames():
    f = []
    for c in SKINS:
        for s in range(1, SKINS[c] + 1):
            f += ["carPlay-%d-%d" % (c, s), "CarS-%d-%d" % (c, s)]
            f += ["carPlay-%d-%d-%d" % (c, s, n) for n in animated_frames(c, s)]
    f += ["carPlay-33-%d-1" % s for s in range(1, 5)] + ["Car-1"]
    for c, s in [(4, s) for s in (1, 2)] + [(9, 1)] + [(14, s) for s in (1, 2, 3)] + \
            [(17, s) for s in range(1, 6)] + [(25, 1), (25, 2)] + [(26, s) for s in (1, 2, 3)] + \
            [(1, 1)] + [(16, s) for s in (2, 3, 4)]:
        f += ["carPlay-%d-%d-%d" % (c, s, n) for n in (2, 3, 4)]
    f += ["carPlay-15-%d-%d" % (s, n) for s in (1, 2, 3) for n in range(2, 8)]
    f += ["smoke1", "notros2", "Shilde"] + r("Mag-%d", 1, 6) + r("MagUP-%d", 1, 6)
    f += ["new-gui-export-4_0006_Layer-38-copy-2", "new-gui-export-4_0004_Layer-2-copy",
          "new-gui-export-4_0005_Layer-2", "new-gui-export-4_0000_Layer-4"]
    f += r("Coin-%d", 1, 6) + r("CoinL-%d", 1, 6)
    for p in ("C-3-", "C-4-", "C-5-", "CL-3-", "CL-4-", "CL-5-"):
        f += r(p + "%d", 1, 6)
    f += ["Bird%d-%d" % (k, i) for k in range(1, 5) for i in range(1, 6)] + r("bat%d", 1, 6) + ["segal5"]
    f += ["Poli-%d-%d" % (s, i) for s in range(1, 7) for i in (1, 2)]
    f += ["Poli-%d-3" % s for s in (1, 3, 4, 5, 6)] + ["Poli-%d-4" % s for s in (1, 4, 5, 6)]
    f += ["exdliss-3_0017_Layer-46-copy-2", "items2_0002_Layer-615", "items2_0081_Layer-573",
          "items2_0085_Layer-586", "items2_0114_Layer-588", "items2_0087_Layer-583-copy",
          "items2_0088_Layer-583-copy-2", "items3_0019_Layer-100-copy", "items3_0029_Layer-36",
          "iteamTree5", "exdliss-2_0000_Layer-97", "exdliss-2_0021_Layer-86", "exdliss-3_0050_Layer-28"]
    f += ["Logo2", "MPBG2", "LogoN-1"]
    for n in (5, 8, 9, 10, 11, 12, 13):
        f += ["LogoN-1-%d" % n, "LogoN-2-%d" % n]
    f += r("Nitro%d", 1, 17) + ["hashtagName", "new-gui-export-6_0005_Layer-59", "Tip1-1", "Tip1-2",
                                 "Tip2-1", "Tip2-2", "Shine3", "shine"]
    f += ["Pause", "new-gui-export_0010_Layer-25", "R-export"] + r("imd-p-%d", 1, 5)
    f += ["new-gui-export-4_0002_Layer-74-copy-2", "new-gui-export_0007_Layer-28", "HandTut", "SkipTuto",
          "new-gui-export-5_0002_Layer-19", "TutuorialButton", "new-gui-export-5_0000_Layer-56"]
    f += ["new-gui-export-5_0002_Layer-8", "MPBG", "vs", "PPP1", "PPP2", "P1Name", "P2Name"]
    f += r("Char_%d", 1, 36) + r("Char_%dS", 1, 36)
    f += ["new-gui-export-2_0010_Layer-29", "new-gui-export-2_0009_Layer-30", "new-gui-export-2_0008_Layer-31",
          "GUI_Coin", "new-gui-export-4_0000_Layer-35", "p2Arrow"] + r("text-%d", 1, 3)
    f += r("LoadingWir-%d", 1, 7) + r("clock-%d", 1, 7)
    f += ["new-gui-export-5_0001_Layer-9", "new-gui-export-5_0000_Layer-10", "new-gui-export-3_0002_Layer-14",
          "new-gui-export-3_0003_Layer-102-copy-4", "new-gui-export-3_0004_Layer-13",
          "new-gui-export-3_0005_Layer-113-copy", "new-gui-export-3_0006_Layer-12", "luck-1"]
    f += r("unboxing-%d", 1, 19)
    f += ["new-gui-export-5_0000_Layer-50", "new-gui-export-6_0000_Layer-54-copy",
          "new-gui-export-6_0001_Layer-71-copy", "new-gui-export-5_0001_Layer-62-copy-2",
          "new-gui-export-6_0016_Layer-62-copy-2", "GUI-export-2_0012_Layer-157", "CoinsShopB", "goldLock",
          "goldBl", "new-gui-export-6_0007_Layer-49", "new-gui-export-6_0000_Layer-58",
          "new-gui-export_0019_Layer-14", "new-gui-export_0000_Layer-82", "new-gui-export_0001_Layer-81",
          "upgrade-ui12", "CarSkinN", "GUI-export_0034_Layer-42", "new-gui-export-6_0002_Layer-70",
          "CoinAdd", "Tajoob"]
    f += ["new-gui-export_0003_Layer-31-copy", "new-gui-export_0002_Layer-31-copy-2",
          "new-gui-export_0004_Layer-31", "new-gui-export-5_0000_Layer-55",
          "new-gui-export-6_0016_Layer-62-copy-2dd"]
    f += ["S-PS", "S-PU", "S-PB"] + r("PartCar_%d", 1, 14)
    f += ["new-gui-export-3_0001_Layer-37-copy", "new-gui-export-3_0000_Layer-38-copy",
          "new-gui-export-6_0001_Layer-116-copy-3", "new-gui-export-6_0000_Layer-116-copy-4"]
    f += r("ShopB%d", 1, 3) + r("ShopB%dO", 1, 3) + r("CoinP%d", 1, 4)
    f += ["HighScoreStanp", "new-gui-export-6_0001_Layer-72", "new-gui-export-2_0001_Layer-23", "dotEP",
          "new-gui-export-4_0023_Layer-28", "new-gui-export_0019_Layer-31-copy-7", "GUI-export_0032_Layer-38"]
    f += r("Box-%d", 1, 13) + ["luck-%d" % i for i in (1, 2, 3, 4, 5, 8, 9, 10)]
    f += ["new-gui-export-6_0011_Layer-46"] + r("counterN%d", 1, 5)
    f += ["GUI-export_0012_Layer-43-copy-3", "GUI-export_0010_Layer-60", "GUI-export_0011_Layer-45-copy"]
    f += ["lb-" + c for c in ("EN", "ES", "IT", "DE", "RU", "FR", "PT", "CN", "JA", "KO", "TW", "AR", "TR", "SW")]
    f += ["cheersof-on", "cheersof-off"]
    return sorted(set(f))


def text_keys():
    k = r("Tip%d", 1, 15) + ["SoonB", "SoonT", "Level", "TUTORIAL", "Nitro", "Reverse", "cool",
                              "SkillBonus", "taskComp", "PolW"] + r("Great%d", 2, 22)
    k += ["CarLevel", "connER", "conConnTnER", "singleP", "mutliP", "free", "avilabTr", "Garage", "skins",
          "UpdateMess", "Update"] + r("carName%d", 1, 33) + ["MissionCar%d" % c for c in (3, 15, 19, 23)]
    k += ["BuyCarFirst", "BuyCarFirstT"]
    k += ["MissionCar%s" % p for p in ("1.3 2.1 2.5 3.7 3.9 3.14 4.2 5.1 5.3 5.4 6.4 6.5 7.2 8.2 12.3 12.4 "
                                       "13.5 13.6 13.7 14.3 15.2 16.2 16.3 16.4 17.2 17.4 17.5 18.3 19.2 "
                                       "20.2 20.3 21.4 21.6 22.3 24.2 24.3 25.2 26.2 27.2").split()]
    k += ["NotECoi", "NeedCoin", "disMag", "disSh", "Top", "shareRec", "shareRec2", "coinsD", "rate",
          "Claim", "toGO", "DoubleValue", "tm", "select", "WatchAD", "SaveMe", "MainMenu", "cheersONOFF",
          "Watch", "Invite", "Rate", "NoteY", "DoRate", "Yes", "No", "NotfiB", "Pause", "Settings", "Music", "Effects"]
    return k


SOUNDS = ["sounds/%s.caf.ogg" % n for n in (
    "bird button-on carDoor Click Click2 coinsShop Counter drift-1 Explosion3 GiftCoin HideB Loading1 "
    "locked lockWithCoins Lose-R Magnit MissionsDone newCar nitro notification pen Point-R police poof "
    "select select2 Shield ShowB Speed Text1-R Text2-R tick-tock upgradeCar Win camShote alterr unboxing "
    "Hide-Banner").split()] + ["sounds/ShowB.wav.ogg", "sounds/Show-Banner.wav.ogg", "sounds/ShowB.wav",
                               "sounds/Show-Banner.wav", "sounds/Speed.caf", "sounds/Music-1.mp3",
                               "sounds/Music-2.mp3", "sounds/Music-3.mp3", "sounds/Main Menu.mp3"]

FILES = (["res/Loading.lhplist", "res/SceneGame.lhplist", "res/SceneCar.lhplist", "res/Garage.lhplist",
          "res/SceneGameMP.lhplist", "res/SceneMatchWait.lhplist", "fonts/ScoreFont.fnt", "fonts/ScoreFont.png", "data/streak1.png",
          "data/ColorCars.plist", "PART/WON.plist", "data/Coin.plist", "data/Poof.plist", "data/ribbon.plist",
          "fonts/VuzeziTR.ttf", "fonts/ru.ttf", "fonts/chi2.ttf", "fonts/jap.ttf", "fonts/Ko.ttf", "fonts/Not.otf"]
         + r("PART/PEffect-%d.plist", 2, 14) + r("res/hd/Texture%d.png", 1, 6)
         + ["res/hd/SpriteSheet%d.%s" % (n, e) for n in range(1, 17) for e in ("plist", "png")]
         + ["Spine/%s.%s" % (n, e) for n in ("logo", "skeleton", "win2") for e in ("json", "atlas", "png")]
         + SOUNDS)

SKELETON_ANIMATIONS = {"logo": ["animation"], "skeleton": ["LR2", "nitro", "nitro2"], "win2": ["animation"]}

ASSETS = (r("W1S%d", 1, 258) + r("Start%d", 1, 8) + ["T1", "T2", "T3", "DieS1", "BG3"] + r("Car-%d", 1, 33)
          + r("Poli-%d", 1, 6) + ["MapMP%dA" % n for n in (1, 3, 5, 6, 7, 8, 9, 10)]
          + ["GameOver", "DeathTimer", "Pause", "ShopS", "CoinsShop", "Settings", "MessageFree", "MessageF"])
