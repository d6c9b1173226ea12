"""Popup assets, laid out around the asset's origin (the popups place it at the screen centre)."""
from . import level
from .level import node, sprite


def _banner(frame, y=0, name="Banner"):
    return sprite(name, frame, at=(0, y), z=1)


def _size(frame):
    return level.FRAME_SIZES[frame][1:]


def game_over():
    b = _banner("PanelBig", 40)
    bw, bh = _size("PanelBig")
    card = sprite("Banner2", "PanelScore", at=(0, 330), z=2)
    # The buttons every game over shows come first (restart and garage, then the two shares);
    # the ones that appear after a few game overs fill the rows below, so no hole opens
    # between a new player's buttons.
    items = [sprite(n, n, at=(x, y), z=3) for n, x, y in
             (("it6", -150, -40), ("it5", 150, -40), ("it3", -150, -145), ("it10", 150, -145),
              ("it1", -150, -250), ("it2", 150, -250), ("it4", -150, -355), ("it9", 150, -355))]
    icons = [sprite("Banner-%d" % i, "Banner-%d" % i, at=(-260 + (i - 1) * 130, 100), z=3)
             for i in range(1, 6)]
    return [b, card] + items + icons


def death_timer():
    # A tall banner: the code's big title sits in its upper part, the three choices below it.
    b = _banner("PanelMid", 60)
    return [b, sprite("watchVideo", "watchVideo", at=(0, 70), z=2),
            sprite("CoinsC", "CoinsC", at=(0, -50), z=2),
            sprite("NoButton", "NoButton", at=(0, -180), z=2)]


def _volume_banner(top):
    """The banner of the pause and settings popups: a title in the title bar, then the music
    and effects sliders from `top` (a share of the height) down, each under its caption (the
    code writes the texts), and the close button."""
    b = _banner("PanelMid")
    bw, bh = _size("PanelMid")
    b.add(node("Title", at=(bw / 2 - 30, bh - 58), size=(420, 70)))
    for k, name in enumerate(("Music", "Audio")):
        y = bh * (top - 0.16 * k)
        b.add(node(name + "Title", at=(bw / 2, y + bh * 0.075), size=(400, 44)))
        b.add(sprite(name + "Box", "SliderBox", at=(bw / 2, y)))
        b.add(node(name, at=(bw / 2, y), size=(400, 50)))
    b.add(sprite("Exit", "Exit", at=(bw - 50, bh - 50)))
    return b, bh


def pause():
    b, bh = _volume_banner(0.64)
    return [b, sprite("mai", "mai", at=(0, -bh * 0.22), z=2)]


def shop():
    b = _banner("PanelBig")
    bw, bh = _size("PanelBig")
    for i in (1, 2, 3):
        b.add(sprite("ShopB%d" % i, "ShopB%d" % i, at=(bw / 2, bh * (0.75 - 0.22 * (i - 1)))))
    b.add(sprite("Exit", "Exit", at=(bw - 50, bh - 50)))
    return [b]


def coins_shop():
    b = _banner("PanelSmall")
    bw, bh = _size("PanelSmall")
    b.add(node("Title", at=(bw / 2 - 30, bh - 58), size=(420, 70)))
    item = b.add(sprite("It1", "It1", at=(bw / 2, bh * 0.42)))
    iw, ih = _size("It1")
    # The code writes the price two anchor heights and the amount four above their anchors:
    # flat anchors low on the button put both texts on its middle line, either side of the coin.
    item.add(node("Price1", at=(iw * 0.75, ih / 2 - 20), size=(120, 10)))
    item.add(node("AM1", at=(iw * 0.24, ih / 2 - 40), size=(160, 10)))
    b.add(sprite("Exit", "Exit", at=(bw - 50, bh - 50)))
    return [b]


def settings():
    # The buttons sit below the banner's middle (the banner slides to the asset's origin); the
    # praise-words switch is a wide bar whose label grows to fill "res", the bar's left part.
    b, _bh = _volume_banner(0.7)
    return [b, sprite("lan", "lan", at=(-150, -220), z=2), sprite("cre", "cre", at=(150, -220), z=2),
            sprite("on-off-cheers", "on-off-cheers", at=(0, -90), z=2),
            node("res", at=(-75, -90), size=(270, 60), z=2)]


def message_free():
    b = _banner("PanelSmall")
    bw, bh = _size("PanelSmall")
    # The title sits in the panel's title bar, above the mission text the code centres lower.
    b.add(node("UntitledNode", at=(bw / 2, bh * 0.87), size=(500, 120)))
    b.add(sprite("button", "button", at=(bw / 2, bh * 0.3)))
    b.add(sprite("Exit", "Exit", at=(bw - 50, bh - 50)))
    return [b]


def message_f():
    b = _banner("PanelSmall")
    bw, bh = _size("PanelSmall")
    b.add(node("RateN", at=(bw / 2, bh * 0.66), size=(500, 160)))
    b.add(sprite("Yes", "Yes", at=(bw / 2, bh * 0.28)))
    b.add(sprite("Exit", "Exit", at=(bw - 50, bh - 50)))
    return [b]


POPUPS = {"GameOver": game_over, "DeathTimer": death_timer, "Pause": pause, "ShopS": shop,
          "CoinsShop": coins_shop, "Settings": settings, "MessageFree": message_free,
          "MessageF": message_f}


def write(out):
    for name in sorted(POPUPS):
        level.begin("res/%s.lhasset" % name)
        level.write_asset(out, name, POPUPS[name]())
