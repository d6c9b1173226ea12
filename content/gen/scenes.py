"""The six scene files under "res/"."""
from . import level, util
from .level import Node, node, sprite

W, H = 750, 1334


def roots():
    gw = Node("LHGameWorldNode", "GameWorld", at=(0, 0), size=(W, H), anchor=(0, 0))
    ui = Node("LHUINode", "UI", at=(0, 0), size=(W, H), anchor=(0, 0))
    return gw, ui


def camera(gw):
    return gw.add(Node("LHCamera", "Camera", at=(W / 2, H / 2), followedNodeUUID="",
                       activeCamera=True, restrictToGameWorld=False))


def loading_shape():
    """The full-screen backdrop of the loading screen: two triangles of a tiled texture,
    lighter blue at the top. Points are relative to the centre, y down, as the editor writes
    them; each triangle is counter-clockwise there."""
    top, bottom = util.color(40, 78, 170), util.color(12, 18, 50)
    hw, hh = W / 2, H / 2

    def vertex(x, y):
        return {"point": util.pt(x, y), "color": top if y < 0 else bottom, "alpha": 255.0, "uv": util.pt(0, 0)}
    corners = [(-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh)]
    return Node("LHTexturedShape", "UntitledTexturedShape", at=(W / 2, H / 2), size=(W, H),
                tileTexture=True, tileScale=util.size(1, 1), relativeImagePath="res/LoadingTile.png",
                points=[{"point": util.pt(x, y)} for x, y in corners],
                triangles=[vertex(x, y) for x, y in ((-hw, -hh), (hw, hh), (-hw, hh),
                                                     (-hw, -hh), (hw, -hh), (hw, hh))])


def loading(out):
    level.begin("res/Loading.lhplist")
    gw, ui = roots()
    back = Node("LHBackUINode", "BackUI", at=(0, 0), size=(W, H), anchor=(0, 0))
    shape = loading_shape()
    level.write_scene(out, "res/Loading.lhplist", [back, gw, ui, shape])


def scene_game(out):
    level.begin("res/SceneGame.lhplist")
    gw, ui = roots()
    camera(gw)
    panel = ui.add(sprite("tNote2", "MissionPanel", at=(W / 2, H / 1.6), z=20))
    pw, ph = level.FRAME_SIZES["MissionPanel"][1:]
    # The title in the panel's title bar, each mission a row with its bar along the bottom.
    panel.add(node("Title", at=(pw / 2, ph - 30), size=(340, 30)))
    for k, y in ((1, 104), (2, 46)):
        panel.add(sprite("Misson%d" % k, "MissionRow", at=(pw / 2, y), alpha=0))
        panel.add(node("Miss%dLoading" % k, at=(pw / 2 - 20, y - 19), size=(280, 10)))
        panel.add(sprite("Miss%dTick" % k, "MissionTickBox", at=(pw - 40, y)))
    ui.add(sprite("TextureBW", "TextureBW", at=(W / 2, H / 2)))
    level.write_scene(out, "res/SceneGame.lhplist", [gw, ui])


def scene_car(out):
    level.begin("res/SceneCar.lhplist")
    gw, ui = roots()
    camera(gw)
    gw.add(sprite("BG", "GarageListBG", at=(W / 2, H / 2), z=-5, scale=(5, 5)))
    banner = ui.add(sprite("Banner", "GarageBanner", at=(W / 2, 150), z=10))
    bw, bh = level.FRAME_SIZES["GarageBanner"][1:]
    # One row of three over the wide multiplayer bar.
    for name, x, y in (("Play", bw / 2, bh * 0.7), ("BUYC", bw / 2, bh * 0.7),
                       ("MultiP", bw / 2, bh * 0.25), ("BUYC1", bw / 2, bh * 0.25),
                       ("EvPlay", 130, bh * 0.7), ("Shop", bw - 130, bh * 0.7)):
        banner.add(sprite(name, name, at=(x, y)))
    level.write_scene(out, "res/SceneCar.lhplist", [gw, ui])


def garage(out):
    """The upgrade scene: stat bar hosts, buy and upgrade buttons, name plate."""
    level.begin("res/Garage.lhplist")
    gw, ui = roots()
    camera(gw)
    gw.add(sprite("BG", "GarageBG", at=(W / 2, H / 2), z=-5))
    # The stats panel sits clear of the skin list above and the upgrade button's level text
    # below; each bar runs over a dark track, its caption (the code writes it) on its left.
    ui.add(sprite("statsPanel", "new-gui-export-5_0000_Layer-55", at=(W / 2, 530), z=1, scale=(1, 0.8)))
    for k, y in ((1, 640), (2, 550), (3, 460)):
        ui.add(node("l%dCaption" % k, at=(190, y), size=(180, 40), z=2))
        ui.add(sprite("l%dTrack" % k, "GUI-export_0012_Layer-43-copy-3", at=(W / 2 + 70, y), z=2,
                      scale=(0.75, 30 / 28)))
        ui.add(node("l%d" % k, at=(W / 2 + 70, y), size=(300, 30), z=2))
    # The name plate clears the display car (centred at H / 1.25) and the coin pill.
    ui.add(sprite("name", "name", at=(W / 2, 1196), z=2))
    ui.add(sprite("buy1", "buy1", at=(W * 0.3, H * 0.12), z=2))
    ui.add(sprite("Buy2", "Buy2", at=(W * 0.7, H * 0.12), z=2))
    ui.add(sprite("Back", "Back", at=(W / 2, H * 0.12), z=3))
    ui.add(sprite("upgrade", "upgrade", at=(W / 2, H * 0.2), z=2))
    ui.add(sprite("CoinAdd", "CoinAdd", at=(130, H - 52), z=2))
    level.write_scene(out, "res/Garage.lhplist", [gw, ui])


def scene_mp(out):
    level.begin("res/SceneGameMP.lhplist")
    gw, ui = roots()
    camera(gw)
    ui.add(sprite("TextureBW", "TextureBW", at=(W / 2, H / 2)))
    level.write_scene(out, "res/SceneGameMP.lhplist", [gw, ui])


def match_wait(out):
    """The race search's waiting screen: the title, a turning wheel, the searching text (the
    code writes both texts and animates the dots) and the button back to the garage. No
    backdrop sprite: the code clears the screen in the race's blue, which costs the software
    renderer nothing, while a full-screen picture would cost it 6 ms a frame."""
    level.begin("res/SceneMatchWait.lhplist")
    gw, ui = roots()
    ui.add(node("Title", at=(W / 2, H * 0.72), size=(620, 100), z=2))
    ui.add(sprite("Wheel", "LoadingWir-1", at=(W / 2, H * 0.55), z=2))
    ui.add(node("Searching", at=(W / 2, H * 0.44), size=(560, 56), z=2))
    # The race's own home button (its sheet is the race's, so the race uploads nothing twice).
    ui.add(sprite("Back", "new-gui-export-5_0002_Layer-8", at=(W / 2, H * 0.22), z=2))
    level.write_scene(out, "res/SceneMatchWait.lhplist", [gw, ui])


def write(out):
    loading(out)
    scene_game(out)
    scene_car(out)
    garage(out)
    scene_mp(out)
    match_wait(out)
