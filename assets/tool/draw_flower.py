#!/usr/bin/env python3
"""Writes the flower room into assets/src/flower/: the stage layout huaduo.csb (for each of the
three flowers its outline, its pieces and the finished flower, all from the piece table below) and
the SVG drawings of the pieces, their tool-bar icons (the same drawing turned as the piece sits,
at most 130 points), the fairy's atlas pages, the tool bar and the button to the carriage room.
The pieces are drawn to their own shapes with transparent surroundings, so the room's pixel test
takes a piece only where it is drawn. Run it again after changing a piece; its output is committed. Palette:
docs/assets.md."""
import json
import math
import os

from art import (CHEEK, CLOUD, EYE, GOLD, GRASS, GRASS_DEEP, HAIR_BROWN, LILAC, METAL, OUT, PAPER, PINK,
                 PINK_DEEP, PINK_LIGHT, ROOF, SKY, SUN, WOOD, WOOD_LIGHT, st, svg)
from draw_shell import face, rounded_button, star

HERE = os.path.dirname(os.path.abspath(__file__))
FLOWER = os.path.join(HERE, "..", "src", "flower")

# The flower's centre on the 768 x 1024 design screen, and the holder (460 x 700) that the outline
# and the finished flower are drawn in, centred on the flower so that it spins round its heart; a
# child at (x - HX, y - HY) of it lands on (x, y).
CX, CY = 384, 700
HX, HY = CX - 230, CY - 350
POPPY_DEEP, HIBISCUS_EYE = "#d9534f", "#b3124f"


def ring(n, dist, w, h, drawing, start=0):
    """n petals of w x h around the centre, each turned to point outwards."""
    out = []
    for i in range(n):
        a = start + i * 360.0 / n
        r = math.radians(a)
        out.append((drawing, w, h, round(CX + dist * math.sin(r), 1), round(CY + dist * math.cos(r), 1), round(a, 1)))
    return out


# Each piece: (drawing, width, height, x, y, rotation); piece n of a flower is row n - 1.
KINDS = {
    "baihe": ring(6, 80, 70, 160, "lily_petal") + [
        ("lily_heart", 70, 70, CX, CY, 0), ("stem", 26, 240, CX, 470, 0), ("leaf", 70, 150, 430, 440, 40)],
    "yingsu": ring(5, 75, 140, 140, "poppy_petal", 36) + [
        ("poppy_heart", 80, 80, CX, CY, 0), ("stem", 26, 240, CX, 470, 0), ("leaf", 70, 150, 338, 440, -40)],
    "sangrancha": ring(5, 85, 110, 160, "hibiscus_petal") + [
        ("hibiscus_heart", 60, 60, CX, CY, 0), ("stamen", 18, 120, 412, 750, 25), ("stem", 26, 240, CX, 470, 0),
        ("leaf", 70, 150, 338, 440, -40), ("leaf", 70, 150, 430, 420, 40)],
}


# ---------------------------------------------------------------- pieces (y down, base at the bottom)

def lily_petal(w, h):
    m = 3
    return (f'<path d="M{w / 2},{h - m} C{w * 0.02},{h * 0.62} {w * 0.12},{h * 0.2} {w / 2},{m} '
            f'C{w * 0.88},{h * 0.2} {w * 0.98},{h * 0.62} {w / 2},{h - m} Z" fill="{PINK_LIGHT}" {st(3)}/>'
            f'<path d="M{w / 2},{h * 0.9} L{w / 2},{h * 0.18}" fill="none" stroke="{PINK}" stroke-width="3" stroke-linecap="round"/>'
            + "".join(f'<circle cx="{w * x:.1f}" cy="{h * y:.1f}" r="2.5" fill="{PINK_DEEP}"/>'
                      for x, y in ((0.38, 0.62), (0.62, 0.58), (0.42, 0.74), (0.58, 0.78))))


def poppy_petal(w, h):
    m = 3
    return (f'<path d="M{w / 2},{h - m} C{w * 0.02},{h * 0.82} {m},{h * 0.12} {w * 0.3},{m + 2} '
            f'C{w * 0.42},{m} {w * 0.58},{m} {w * 0.7},{m + 2} C{w - m},{h * 0.12} {w * 0.98},{h * 0.82} {w / 2},{h - m} Z" '
            f'fill="{ROOF}" {st(4)}/>'
            + "".join(f'<path d="M{w / 2},{h * 0.86} Q{w * (0.5 + d * 0.1):.1f},{h * 0.45} {w * (0.5 + d * 0.28):.1f},{h * 0.14}" '
                      f'fill="none" stroke="{POPPY_DEEP}" stroke-width="2" stroke-linecap="round"/>' for d in (-1, 0, 1)))


def hibiscus_petal(w, h):
    m = 3
    return (f'<path d="M{w / 2},{h - m} C{w * 0.05},{h * 0.72} {m},{h * 0.22} {w * 0.22},{h * 0.1} '
            f'Q{w * 0.36},{m} {w / 2},{h * 0.08} Q{w * 0.64},{m} {w * 0.78},{h * 0.1} '
            f'C{w - m},{h * 0.22} {w * 0.95},{h * 0.72} {w / 2},{h - m} Z" fill="{PINK}" {st(4)}/>'
            f'<path d="M{w / 2},{h - m - 2} C{w * 0.3},{h * 0.85} {w * 0.32},{h * 0.7} {w / 2},{h * 0.66} '
            f'C{w * 0.68},{h * 0.7} {w * 0.7},{h * 0.85} {w / 2},{h - m - 2} Z" fill="{PINK_DEEP}"/>'
            f'<path d="M{w / 2},{h * 0.66} L{w / 2},{h * 0.2}" fill="none" stroke="{PINK_DEEP}" stroke-width="2" stroke-linecap="round"/>')


def heart(fill, dots):
    def drawing(w, h):
        r = min(w, h) / 2 - 2
        return (f'<circle cx="{w / 2}" cy="{h / 2}" r="{r}" fill="{fill}" {st(3)}/>'
                + "".join(f'<circle cx="{w / 2 + r * 0.55 * math.cos(a):.1f}" cy="{h / 2 + r * 0.55 * math.sin(a):.1f}" '
                          f'r="{r * 0.14:.1f}" fill="{dots}"/>' for a in [i * math.pi / 3 for i in range(6)]))
    return drawing


def stem(w, h):
    return (f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{(w - 4) / 2}" fill="{GRASS_DEEP}" {st(3)}/>'
            f'<path d="M{w * 0.38},{h * 0.1} L{w * 0.38},{h * 0.9}" stroke="{GRASS}" stroke-width="3" stroke-linecap="round"/>')


def stamen(w, h):
    return (f'<rect x="{w * 0.3}" y="{w * 0.6}" width="{w * 0.4}" height="{h - w * 0.6 - 2}" rx="{w * 0.2}" fill="{GOLD}" {st(2)}/>'
            f'<circle cx="{w / 2}" cy="{w / 2}" r="{w / 2 - 2}" fill="{SUN}" {st(2)}/>')


def leaf(w, h):
    m = 3
    return (f'<path d="M{w / 2},{m} C{w * 1.02},{h * 0.3} {w * 0.92},{h * 0.72} {w / 2},{h - m} '
            f'C{w * 0.08},{h * 0.72} {-w * 0.02},{h * 0.3} {w / 2},{m} Z" fill="{GRASS}" {st(3)}/>'
            f'<path d="M{w / 2},{h * 0.12} L{w / 2},{h * 0.9}" stroke="{GRASS_DEEP}" stroke-width="3" stroke-linecap="round"/>'
            + "".join(f'<path d="M{w / 2},{h * y} L{w * (0.5 + s * 0.26):.1f},{h * (y - 0.1):.2f}" stroke="{GRASS_DEEP}" '
                      f'stroke-width="2" stroke-linecap="round"/>' for y in (0.4, 0.6) for s in (-1, 1)))


DRAWINGS = {"lily_petal": lily_petal, "poppy_petal": poppy_petal, "hibiscus_petal": hibiscus_petal,
            "lily_heart": heart(SUN, GOLD), "poppy_heart": heart(EYE, LILAC), "hibiscus_heart": heart(HIBISCUS_EYE, SUN),
            "stem": stem, "stamen": stamen, "leaf": leaf}


ICON_MAX = 130  # the tool bar's area is 160 points high
ICON_MIN = 30  # a finger must be able to pick the thinnest piece up


def icon(drawing, w, h, rotation):
    """The tool-bar icon of a w x h piece: the piece turned as it sits on the flower, at its own
    size where the bar has room (else shrunk to ICON_MAX), so the picture a child carries has the
    shape, turn and nearly the size of the grey place it goes on."""
    a = math.radians(rotation)
    bw = abs(w * math.cos(a)) + abs(h * math.sin(a))
    bh = abs(w * math.sin(a)) + abs(h * math.cos(a))
    s = min(1.0, ICON_MAX / max(bw, bh))
    # at least ICON_MIN wide and high (a thin stem), the drawing in the middle
    out_w, out_h = max(ICON_MIN, round(bw * s)), max(ICON_MIN, round(bh * s))
    vw, vh = out_w / s, out_h / s
    return svg(out_w, out_h, f'<g transform="translate({vw / 2:.1f} {vh / 2:.1f}) rotate({rotation}) '
                             f'translate({-w / 2} {-h / 2})">{drawing}</g>', (f"{vw:.1f}", f"{vh:.1f}"))


# ---------------------------------------------------------------- the fairy, the bar, the button

def fairy_dress(w, h):
    return (f'<path d="M{w * 0.36},{4} L{w * 0.64},{4} L{w * 0.96},{h - 6} Q{w / 2},{h + 4} {w * 0.04},{h - 6} Z" '
            f'fill="{LILAC}" {st(4)}/>'
            f'<path d="M{w * 0.3},{h * 0.32} Q{w / 2},{h * 0.4} {w * 0.7},{h * 0.32}" fill="none" stroke="{PINK_DEEP}" stroke-width="6" stroke-linecap="round"/>'
            + star(w * 0.5, h * 0.62, 10, fill=SUN, width=2)
            + f'<circle cx="{w * 0.12}" cy="{h * 0.42}" r="7" fill="#ffe1cf" {st(3)}/><circle cx="{w * 0.88}" cy="{h * 0.42}" r="7" fill="#ffe1cf" {st(3)}/>')


def fairy_head(w, h):
    r = w * 0.36
    return (f'<path d="M{w * 0.1},{h * 0.62} C{w * 0.02},{h * 0.08} {w * 0.98},{h * 0.08} {w * 0.9},{h * 0.62} Z" fill="{HAIR_BROWN}" {st(3)}/>'
            + face(w / 2, h * 0.56, r)
            + f'<path d="M{w * 0.18},{h * 0.36} Q{w / 2},{h * 0.12} {w * 0.82},{h * 0.36} Q{w / 2},{h * 0.28} {w * 0.18},{h * 0.36} Z" fill="{HAIR_BROWN}" {st(2)}/>'
            + "".join(f'<circle cx="{w * x}" cy="{h * 0.14}" r="6" fill="{c}" {st(2)}/>'
                      for x, c in ((0.32, PINK), (0.5, SUN), (0.68, PINK))))


def fairy_wings(w, h):
    wing = (f'<ellipse cx="{w * 0.25}" cy="{h * 0.4}" rx="{w * 0.22}" ry="{h * 0.34}" transform="rotate(-25 {w * 0.25} {h * 0.4})" '
            f'fill="{SKY}" opacity="0.9" {st(3)}/>'
            f'<ellipse cx="{w * 0.3}" cy="{h * 0.78}" rx="{w * 0.14}" ry="{h * 0.18}" transform="rotate(20 {w * 0.3} {h * 0.78})" '
            f'fill="{CLOUD}" opacity="0.9" {st(3)}/>')
    return wing + f'<g transform="translate({w},0) scale(-1,1)">{wing}</g>'


def tool_bar(w, h):
    return (f'<rect x="4" y="6" width="{w - 8}" height="{h - 10}" rx="36" fill="{WOOD_LIGHT}" {st(4)}/>'
            f'<rect x="20" y="20" width="{w - 40}" height="{h - 38}" rx="26" fill="{PAPER}" {st(3)}/>'
            + "".join(f'<circle cx="{x}" cy="{h - 14}" r="4" fill="{WOOD}"/>' for x in (40, w / 2, w - 40)))


def carriage_button(w, h):
    s = w / 130
    symbol = (f'<g transform="scale({s})">'
              f'<path d="M30,78 Q30,38 65,36 Q100,38 100,78 Z" fill="{GOLD}" {st(3)}/>'
              f'<rect x="52" y="50" width="26" height="18" rx="5" fill="{CLOUD}" {st(2)}/>'
              f'<path d="M58,36 L65,24 L72,36" fill="{SUN}" {st(2)}/>'
              f'<circle cx="42" cy="88" r="11" fill="{METAL}" {st(3)}/><circle cx="88" cy="88" r="11" fill="{METAL}" {st(3)}/>'
              f'<path d="M102,64 L118,64 M110,56 L118,64 L110,72" fill="none" stroke="{CLOUD}" stroke-width="5" '
              f'stroke-linecap="round" stroke-linejoin="round"/></g>')
    return rounded_button(w, h, PINK, symbol)


OTHER_PICTURES = {"huajingling_shenti.png": (110, 150, fairy_dress), "huajingling_tou.png": (80, 80, fairy_head),
                  "huajingling_chibang.png": (220, 110, fairy_wings), "di_gongjulan.png": (768, 180, tool_bar),
                  "anniu_huaduo.png": (130, 130, carriage_button)}


# ---------------------------------------------------------------- the stage layout

def sprite(name, file, x, y, rotation=0, **more):
    node = {"kind": "sprite", "name": name, "file": file, "position": [x, y]}
    if rotation:
        node["rotation"] = rotation
    node.update(more)
    return node


def stage_layout():
    kinds = []
    holder = [CX, CY]
    for kind, pieces in KINDS.items():
        shadows, placed, finished = [], [], []
        for n, (_, w, h, x, y, rotation) in enumerate(pieces, 1):
            picture = f"{kind}{n}_pin.png"
            shadows.append(sprite("", picture, round(x - HX, 1), round(y - HY, 1), rotation, color=[150, 150, 150], opacity=90))
            placed.append(sprite(f"{kind}{n}", picture, x, y, rotation, visible=False))
            finished.append(sprite("", picture, round(x - HX, 1), round(y - HY, 1), rotation))
        kinds.append({"name": kind, "size": [768, 1024], "visible": False, "children": [
            sprite("_" + kind, f"lunkuo_{kind}.png", *holder, children=shadows),
            {"name": "pinhuaduo", "size": [768, 1024], "z": 1, "children": placed},
            {"name": "litihuaduo", "size": [768, 1024], "z": 2, "visible": False, "children": [
                sprite(kind + "_1", f"{kind}_1.png", *holder, children=finished)]}]})
    return {"version": 1,
            "comment": "The flower room's stage: per flower its outline (grey shadows of the pieces), the pieces "
                       "(hidden until placed) and the finished flower. Written by assets/tool/draw_flower.py.",
            "root": {"name": "huaduo", "size": [768, 1024], "children": [
                {"name": "huaduo", "size": [768, 1024], "children": kinds}]}}


def main():
    os.makedirs(FLOWER, exist_ok=True)
    written = 0
    for kind, pieces in KINDS.items():
        for n, (drawing, w, h, _, _, rotation) in enumerate(pieces, 1):
            body = DRAWINGS[drawing](w, h)
            with open(os.path.join(FLOWER, f"{kind}{n}_pin.svg"), "w") as out:
                out.write(svg(w, h, body))
            with open(os.path.join(FLOWER, f"{kind}{n}_gongjulan.svg"), "w") as out:
                out.write(icon(body, w, h, rotation))
            written += 2
    for name, (w, h, drawing) in OTHER_PICTURES.items():
        with open(os.path.join(FLOWER, name[:-4] + ".svg"), "w") as out:
            out.write(svg(w, h, drawing(w, h)))
        written += 1
    with open(os.path.join(FLOWER, "huaduo.csb"), "w") as out:
        json.dump(stage_layout(), out, indent=1)
        out.write("\n")
    print(f"draw_flower: {written} drawings and huaduo.csb")


if __name__ == "__main__":
    main()
