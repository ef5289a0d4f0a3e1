#!/usr/bin/env python3
"""Writes the SVG drawings of the carriage workshop (its tray icons, one card a part in the look
of each carriage skin, its tray backdrop and finish button) into assets/src/carriage/, and of the
photo frame (frame, photo area, buttons, watermark) into assets/src/photo/. The parts are drawn
by the shell's carriage drawing, so an icon shows the part as it will look on the carriage. Run
it again after changing a drawing; its output is committed. Palette: docs/assets.md."""
import os

from art import (CLOUD, GOLD, METAL, MINT, OUT, PAPER, PINK, PINK_LIGHT, SKY, SKY_TOP, SUN, WOOD_LIGHT, YES, st,
                 svg)
from draw_shell import carriage_region, rounded_button, star, text

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "src")

# The carriage's slots in drawing order: region, size, and where the slot's bone puts its centre
# (the skeleton's own numbers, y up), and the tray prefix of the part type it belongs to.
SLOTS = [("chelun1_mache3", 56, 56, -70, -40, "chelun"), ("chelun1_mache4", 56, 56, 70, -40, "chelun"),
         ("_chejia1_mache", 190, 24, 0, -30, "chejia"), ("_cheshen1_mache", 170, 110, 0, 30, "cheshen"),
         ("cheshen1_mache", 150, 100, 0, 30, "cheshen"), ("chuanglian1_mache", 60, 50, 0, 45, "chuanglian"),
         ("cheding1_mache", 170, 36, 0, 100, "cheding"), ("chejia1_mache", 200, 20, 0, -30, "chejia"),
         ("chelun1_mache5", 60, 60, -80, -50, "chelun"), ("chelun1_mache7", 60, 60, 80, -50, "chelun")]
PREFIXES = ["chuanglian", "cheshen", "cheding", "chejia", "chelun"]
ICON = 110


def icon(prefix, skin):
    """A paper card with a small carriage on it: the part in the look of `skin`, the rest of the
    carriage pale behind it, so a child sees which part the card puts on."""
    s, cx, cy = 0.42, ICON / 2, ICON / 2 + 4
    parts = ""
    for region, w, h, bx, by, owner in SLOTS:
        mine = owner == prefix
        drawing = carriage_region(f"pifu{skin if mine else 1}{region}", w, h)
        x, y = cx + (bx - w / 2) * s, cy - (by + h / 2) * s
        fade = "" if mine else ' opacity="0.28"'
        parts += f'<g transform="translate({x:.1f},{y:.1f}) scale({s})"{fade}>{drawing}</g>'
    return f'<rect x="4" y="4" width="{ICON - 8}" height="{ICON - 8}" rx="18" fill="{PAPER}" {st(3)}/>' + parts


def carriage_pictures():
    out = {}
    for prefix in PREFIXES:
        for skin in (1, 2, 3):
            out[f"{prefix}{skin}_gongjulan.png"] = svg(ICON, ICON, icon(prefix, skin))
    # The tray, and a tab on its top edge saying where its cards come from: on a fresh start the
    # tray is empty, and a child should know why. The tab adds TAB points above the tray (its
    # layout raises the picture by half of that).
    w, h, tab = 740, 170, 26
    out["bg_gongjulan_mache.png"] = svg(w, h + tab, f'<g transform="translate(0 {tab})">'
                                        f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="30" fill="{WOOD_LIGHT}" {st(4)}/>'
                                        f'<rect x="18" y="18" width="{w - 36}" height="{h - 36}" rx="22" fill="{PAPER}" opacity="0.7"/></g>'
                                        f'<rect x="{w / 2 - 260}" y="2" width="520" height="{tab + 10}" rx="14" fill="{WOOD_LIGHT}" {st(3)}/>'
                                        + text(w / 2, tab - 1, "Help the fairy with her flowers to win carriage parts!", 15))
    tick = f'<path d="M36,62 L54,80 L86,42" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>'
    out["anniu_mache.png"] = svg(120, 120, rounded_button(120, 120, YES, tick))
    return out


def photo_pictures():
    out = {}
    w, h = 700, 940
    bulbs = "".join(f'<circle cx="{x}" cy="22" r="7" fill="{SUN}" {st(2)}/>' for x in range(60, w - 40, 80))
    out["jiepingkuang.png"] = svg(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="36" fill="{PINK}" {st(4)}/>'
                                        f'<rect x="26" y="40" width="{w - 52}" height="{h - 130}" rx="18" fill="{PINK_LIGHT}" {st(3)}/>' + bulbs)
    out["quyu_jiepingkuang.png"] = svg(640, 848, f'<rect x="2" y="2" width="636" height="844" rx="12" fill="{CLOUD}" {st(3)}/>')
    cross = (f'<path d="M28,28 L52,52 M52,28 L28,52" stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>')
    out["guanbi.png"] = svg(80, 80, f'<circle cx="40" cy="40" r="36" fill="#f47a7a" {st(3)}/>' + cross)

    def card(fill, symbol):
        return svg(150, 110, rounded_button(150, 110, fill, symbol))
    share = (f'<circle cx="56" cy="52" r="9" fill="#ffffff"/><circle cx="94" cy="34" r="9" fill="#ffffff"/>'
             f'<circle cx="94" cy="70" r="9" fill="#ffffff"/>'
             f'<path d="M56,52 L94,34 M56,52 L94,70" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')
    mail = (f'<rect x="45" y="30" width="60" height="42" rx="6" fill="#ffffff"/>'
            f'<path d="M47,33 L75,55 L103,33" fill="none" stroke="{SUN}" stroke-width="5" stroke-linejoin="round"/>')
    album = (f'<rect x="44" y="26" width="62" height="50" rx="8" fill="#ffffff"/>'
             f'<path d="M50,70 L66,50 L78,62 L86,54 L100,70 Z" fill="{YES}"/><circle cx="90" cy="38" r="6" fill="{SUN}"/>')
    out["fenxiang_jiepingkuang.png"] = card(SKY_TOP, share)
    out["youjian_jiepingkuang.png"] = card(GOLD, mail)
    out["xiangce_jiepingkuang.png"] = card(MINT, album)
    out["shuiyin_hand.png"] = svg(170, 64, f'<rect x="3" y="3" width="164" height="58" rx="29" fill="#ffffff" opacity="0.85" {st(3)}/>'
                                           + star(34, 32, 16, SUN, 2) + star(136, 32, 16, PINK, 2)
                                           + f'<path d="M62,40 Q85,14 108,40" fill="none" stroke="{SKY_TOP}" stroke-width="7" stroke-linecap="round"/>'
                                           + f'<circle cx="85" cy="42" r="6" fill="{METAL}" {st(2)}/>')
    return out


def main():
    written = 0
    for folder, pictures in (("carriage", carriage_pictures()), ("photo", photo_pictures())):
        path = os.path.join(SRC, folder)
        os.makedirs(path, exist_ok=True)
        for name, drawing in pictures.items():
            with open(os.path.join(path, name[:-4] + ".svg"), "w") as out:
                out.write(drawing)
            written += 1
    print(f"draw_carriage: {written} drawings")


if __name__ == "__main__":
    main()
