#!/usr/bin/env python3
"""Writes the SVG drawings of the shell and the shared characters into assets/src/{shell,hub,
characters}/: title, map street, intro, menu bar, bubbles, question box, loading picture,
backgrounds, and the atlas pages of the title, map, intro, carriage and princess skeletons (each
page drawn region by region from its .atlas file). Run it again after changing a drawing here;
its output is committed, the build only renders the SVGs. Palette and line weight: docs/assets.md."""
import math
import os
import re

from art import (CHEEK, CLOUD, EYE, FONT, GOLD, GRASS, GRASS_DEEP, HAIR, HAIR_BROWN, HAIR_SHADE, LILAC, LIPS,
                 METAL, MINT, OUT, PAPER, PINK, PINK_DEEP, PINK_LIGHT, ROOF, SKIN, SKIN_SHADE, SKY, SKY_TOP, SUN,
                 WOOD, WOOD_LIGHT, YES, lw, st, svg)
from draw_dressup import wardrobe_part

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "src")

# Skins 1..13 of the princess: hair and dress colours cycle through these.
HAIRS = [HAIR, HAIR_BROWN, "#f4a460", "#5b3a29", "#ff9ec7", "#c9a0ff", "#ffe08a", "#e06b3c",
         "#3b2b3f", "#ffd1a1", "#8fd0ff", "#a7e3a0", "#f7c65a"]
DRESSES = [PINK, LILAC, MINT, SKY_TOP, SUN, ROOF, PINK_DEEP, "#ffb36b", "#9be7ff", "#d7b8ff",
           "#ff7aa8", "#7ad9b0", PINK_LIGHT]


def text(x, y, words, size, fill=OUT, weight="bold", anchor="middle", outline=None):
    edge = f' stroke="{outline}" stroke-width="{size / 6:.1f}" paint-order="stroke" stroke-linejoin="round"' if outline else ""
    words = words.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{fill}" text-anchor="{anchor}"{edge}>{words}</text>')


def wrap(words, width):
    lines, line = [], ""
    for word in words.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}".strip()
    return lines + [line]


def star(cx, cy, r, fill=SUN, width=2, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi / points * i - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.48
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" {st(width)}/>'


def heart(cx, cy, s, fill=PINK, width=3):
    return (f'<path d="M{cx},{cy + s * 0.9} C{cx - s * 1.4},{cy} {cx - s * 0.9},{cy - s * 1.0} {cx},{cy - s * 0.35} '
            f'C{cx + s * 0.9},{cy - s * 1.0} {cx + s * 1.4},{cy} {cx},{cy + s * 0.9} Z" fill="{fill}" {st(width)}/>')


def cloud(cx, cy, s, opacity=1.0):
    return (f'<g opacity="{opacity}" fill="{CLOUD}"><ellipse cx="{cx}" cy="{cy}" rx="{s}" ry="{s * 0.45}"/>'
            f'<circle cx="{cx - s * 0.35}" cy="{cy - s * 0.3}" r="{s * 0.38}"/>'
            f'<circle cx="{cx + s * 0.25}" cy="{cy - s * 0.38}" r="{s * 0.48}"/></g>')


def flower(cx, cy, r, petal=PINK, centre=SUN, width=2):
    petals = "".join(f'<circle cx="{cx + r * math.cos(a):.1f}" cy="{cy + r * math.sin(a):.1f}" r="{r * 0.75:.1f}" '
                     f'fill="{petal}" {st(width)}/>' for a in [i * math.pi * 2 / 5 - math.pi / 2 for i in range(5)])
    return petals + f'<circle cx="{cx}" cy="{cy}" r="{r * 0.6:.1f}" fill="{centre}" {st(width)}/>'


def tree(x, ground, h):
    return (f'<rect x="{x - h * 0.06}" y="{ground - h * 0.45}" width="{h * 0.12}" height="{h * 0.45}" fill="{WOOD}" {st(3)}/>'
            f'<circle cx="{x}" cy="{ground - h * 0.62}" r="{h * 0.3}" fill="{GRASS_DEEP}" {st(3)}/>'
            f'<circle cx="{x - h * 0.12}" cy="{ground - h * 0.7}" r="{h * 0.07}" fill="{GRASS}" opacity="0.7"/>')


def rounded_button(w, h, fill, symbol):
    """A round button with a white symbol, as on the menu bar."""
    r = min(w, h) / 2 - 4
    return (f'<ellipse cx="{w / 2}" cy="{h / 2 + 3}" rx="{w / 2 - 4}" ry="{r}" fill="{OUT}" opacity="0.18"/>'
            f'<rect x="4" y="3" width="{w - 8}" height="{h - 9}" rx="{r}" fill="{fill}" {st(3)}/>'
            f'<rect x="12" y="9" width="{w - 24}" height="{(h - 9) * 0.32}" rx="{(h - 9) * 0.16}" fill="#ffffff" opacity="0.35"/>'
            + symbol)


# ---------------------------------------------------------------- characters

def princess(w, h, hair=HAIR, dress=PINK, crown=True, wings=False, wand=False):
    """The whole princess (or, with wings and a wand, the fairy), standing, fitted into w x h."""
    s = min(w / 240, h / 400)
    ox, oy = (w - 240 * s) / 2, (h - 400 * s) / 2
    g = [f'<g transform="translate({ox:.1f},{oy:.1f}) scale({s:.3f})">']
    if wings:
        g.append(f'<ellipse cx="62" cy="190" rx="60" ry="80" fill="{SKY}" opacity="0.85" {st(3)} transform="rotate(-25 62 190)"/>'
                 f'<ellipse cx="178" cy="190" rx="60" ry="80" fill="{SKY}" opacity="0.85" {st(3)} transform="rotate(25 178 190)"/>')
    g.append(f'<path d="M50,110 C40,40 200,40 190,110 L200,250 Q120,270 40,250 Z" fill="{hair}" {st()}/>')  # back hair
    g.append(f'<path d="M120,190 C60,200 40,300 22,372 Q120,400 218,372 C200,300 180,200 120,190 Z" fill="{dress}" {st()}/>')
    g.append(f'<path d="M30,352 Q75,372 120,358 Q165,372 210,352" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.8"/>')
    g.append(f'<rect x="62" y="198" width="20" height="80" rx="10" fill="{SKIN}" {st(3)} transform="rotate(18 72 200)"/>'
             f'<rect x="158" y="198" width="20" height="80" rx="10" fill="{SKIN}" {st(3)} transform="rotate(-18 168 200)"/>')
    g.append(f'<path d="M88,180 L152,180 L160,250 Q120,262 80,250 Z" fill="{dress}" {st()}/>')  # bodice
    g.append(f'<path d="M84,236 Q120,250 156,236" fill="none" stroke="{GOLD}" stroke-width="7" stroke-linecap="round"/>')
    g.append(f'<rect x="108" y="150" width="24" height="34" fill="{SKIN_SHADE}" {st(3)}/>')  # neck
    g.append(face(120, 105, 55))
    g.append(f'<path d="M66,100 C62,40 178,40 174,100 C160,70 140,62 120,80 C100,62 80,70 66,100 Z" fill="{hair}" {st()}/>')
    g.append(f'<path d="M96,66 Q104,80 100,92 M140,66 Q134,80 140,92" fill="none" stroke="{HAIR_SHADE}" stroke-width="3" stroke-linecap="round"/>')
    if crown:
        g.append(f'<path d="M92,52 L96,22 L108,40 L120,14 L132,40 L144,22 L148,52 Z" fill="{GOLD}" {st(3)}/>'
                 f'<circle cx="120" cy="38" r="5" fill="{PINK_DEEP}"/>')
    if wand:
        g.append(f'<line x1="196" y1="250" x2="222" y2="140" {st(5)}/>' + star(222, 132, 20))
    g.append(f'<ellipse cx="96" cy="382" rx="16" ry="9" fill="{PINK_DEEP}" {st(3)}/><ellipse cx="144" cy="382" rx="16" ry="9" fill="{PINK_DEEP}" {st(3)}/>')
    g.append("</g>")
    return "".join(g)


def face(cx, cy, r, mouth=True):
    """A round face: skin, ears, big eyes with highlights, cheeks and a smile."""
    return (f'<circle cx="{cx - r * 0.98}" cy="{cy + r * 0.1}" r="{r * 0.16}" fill="{SKIN_SHADE}" {st(3)}/>'
            f'<circle cx="{cx + r * 0.98}" cy="{cy + r * 0.1}" r="{r * 0.16}" fill="{SKIN_SHADE}" {st(3)}/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{SKIN}" {st()}/>'
            + eyes(cx, cy + r * 0.12, r)
            + f'<circle cx="{cx - r * 0.55}" cy="{cy + r * 0.42}" r="{r * 0.16}" fill="{CHEEK}" opacity="0.6"/>'
            f'<circle cx="{cx + r * 0.55}" cy="{cy + r * 0.42}" r="{r * 0.16}" fill="{CHEEK}" opacity="0.6"/>'
            + (f'<path d="M{cx - r * 0.2},{cy + r * 0.5} Q{cx},{cy + r * 0.72} {cx + r * 0.2},{cy + r * 0.5}" '
               f'fill="{LIPS}" {st(3)}/>' if mouth else ""))


def eyes(cx, cy, r):
    out = ""
    for dx in (-0.36, 0.36):
        x = cx + dx * r
        out += (f'<ellipse cx="{x}" cy="{cy}" rx="{r * 0.13}" ry="{r * 0.17}" fill="{EYE}"/>'
                f'<circle cx="{x + r * 0.04}" cy="{cy - r * 0.07}" r="{r * 0.05}" fill="#ffffff"/>')
    return out


# Parts of the dress-up and makeup princess, one picture per slot and skin (w x h each).
def part_front_hair(w, h, hair):
    return (f'<path d="M{w * 0.06},{h * 0.95} C{w * 0.0},{h * 0.1} {w * 1.0},{h * 0.1} {w * 0.94},{h * 0.95} '
            f'C{w * 0.8},{h * 0.55} {w * 0.62},{h * 0.45} {w * 0.5},{h * 0.6} C{w * 0.38},{h * 0.45} {w * 0.2},{h * 0.55} {w * 0.06},{h * 0.95} Z" '
            f'fill="{hair}" {st(lw(w, h))}/>'
            f'<path d="M{w * 0.35},{h * 0.3} Q{w * 0.4},{h * 0.45} {w * 0.36},{h * 0.55} M{w * 0.65},{h * 0.3} Q{w * 0.6},{h * 0.45} {w * 0.64},{h * 0.55}" '
            f'fill="none" stroke="{OUT}" stroke-opacity="0.35" stroke-width="2" stroke-linecap="round"/>')


def part_back_hair(w, h, hair):
    return (f'<path d="M{w * 0.12},{h * 0.4} C{w * 0.1},{-h * 0.02} {w * 0.9},{-h * 0.02} {w * 0.88},{h * 0.4} '
            f'L{w * 0.96},{h * 0.96} Q{w * 0.5},{h * 1.0} {w * 0.04},{h * 0.96} Z" fill="{hair}" {st(lw(w, h))}/>')


def part_brow(w, h, hair):
    return f'<path d="M2,{h - 2} Q{w / 2},0 {w - 2},{h - 2}" fill="none" stroke="{EYE}" stroke-width="{max(2, h / 2.5):.1f}" stroke-linecap="round"/>'


def part_earring(w, h, colour):
    return (f'<circle cx="{w / 2}" cy="{w * 0.3}" r="{w * 0.2}" fill="{GOLD}" {st(2)}/>'
            f'<path d="M{w / 2},{h * 0.35} L{w * 0.9},{h * 0.68} L{w / 2},{h - 2} L{w * 0.1},{h * 0.68} Z" fill="{colour}" {st(2)}/>')


















def part_necklace(w, h, colour):
    beads = "".join(f'<circle cx="{w / 2 + (w / 2 - 8) * math.sin(a):.1f}" cy="{4 + (h * 0.55) * math.cos(a):.1f}" r="{max(3, h / 10):.1f}" fill="#ffffff" {st(2)}/>'
                    for a in [math.pi / 2 - i * math.pi / 8 for i in range(9)])
    return beads + f'<path d="M{w / 2},{h * 0.55} L{w / 2 + h * 0.22},{h * 0.78} L{w / 2},{h - 3} L{w / 2 - h * 0.22},{h * 0.78} Z" fill="{colour}" {st(2)}/>'


def part_shoulders(w, h, dress):
    """The makeup princess from the neck down: neck, shoulders and the top of her dress."""
    return (f'<rect x="{w * 0.4}" y="0" width="{w * 0.2}" height="{h * 0.4}" fill="{SKIN_SHADE}" {st(4)}/>'
            f'<path d="M{w * 0.05},{h} Q{w * 0.05},{h * 0.45} {w * 0.35},{h * 0.32} L{w * 0.65},{h * 0.32} Q{w * 0.95},{h * 0.45} {w * 0.95},{h} Z" fill="{SKIN}" {st(4)}/>'
            f'<path d="M{w * 0.08},{h} L{w * 0.12},{h * 0.6} Q{w * 0.5},{h * 0.75} {w * 0.88},{h * 0.6} L{w * 0.92},{h} Z" fill="{dress}" {st(4)}/>'
            f'<path d="M{w * 0.15},{h * 0.66} Q{w * 0.5},{h * 0.82} {w * 0.85},{h * 0.66}" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.8"/>')


def part_face(w, h, _):
    """The dress-up princess's own face (brows come from the hair layer)."""
    r = min(w, h) / 2 - 3
    cx, cy = w / 2, h / 2
    return (f'<ellipse cx="{cx}" cy="{cy}" rx="{w / 2 - 3}" ry="{h / 2 - 3}" fill="{SKIN}" {st(3)}/>'
            + eyes(cx, cy + r * 0.05, r)
            + f'<circle cx="{cx - r * 0.55}" cy="{cy + r * 0.38}" r="{r * 0.16}" fill="{CHEEK}" opacity="0.6"/>'
            f'<circle cx="{cx + r * 0.55}" cy="{cy + r * 0.38}" r="{r * 0.16}" fill="{CHEEK}" opacity="0.6"/>'
            f'<path d="M{cx - r * 0.22},{cy + r * 0.5} Q{cx},{cy + r * 0.75} {cx + r * 0.22},{cy + r * 0.5}" fill="{LIPS}" {st(2)}/>')


def part_neck(w, h, _):
    return f'<rect x="{w * 0.2}" y="2" width="{w * 0.6}" height="{h - 4}" rx="{w * 0.2}" fill="{SKIN_SHADE}" {st(3)}/>'




CHARACTER_PARTS = [  # (slot name pattern, drawing, colour table); the wardrobe's looks are draw_dressup's
    (r"^lian_dressup$", part_face, DRESSES),
    (r"^bozi_dressup$", part_neck, DRESSES),
    (r"^_?chushihair_makeup$", None, HAIRS),
    (r"^meimao[12]$", part_brow, HAIRS),
    (r"^earring1_makeup$", part_earring, DRESSES),
    (r"^necklace1_makeup$", part_necklace, DRESSES),
    (r"^shenti_makeup$", part_shoulders, DRESSES),
]


# Slots whose first skin is "nothing": a jewel is worn only once chosen, so the lists' "none"
# item (skin "pifu1") takes it off.
NOTHING_AT_FIRST = r"^(earring1_makeup|necklace1_makeup)$"


def character_region(name, w, h):
    m = re.match(r"^(.*)_(\d+)$", name)
    slot, skin = (m.group(1), int(m.group(2))) if m else (name, 1)
    worn = wardrobe_part(slot, skin, w, h)  # the wardrobe's looks come from its item tables
    if worn is not None:
        return worn
    if skin == 1 and re.match(NOTHING_AT_FIRST, slot):
        return ""
    for pattern, draw, colours in CHARACTER_PARTS:
        if re.match(pattern, slot):
            colour = colours[(skin - 1) % len(colours)]
            if draw is None:
                draw = part_back_hair if slot.startswith("_") else part_front_hair
            return draw(w, h, colour)
    return None


# ---------------------------------------------------------------- the carriage (5 skins)

CARRIAGES = [(PINK, PINK_LIGHT), (SKY_TOP, "#e3f4ff"), (LILAC, "#ece0ff"), (SUN, "#fff2b8"), (MINT, "#dff7f0")]


def carriage_region(name, w, h):
    m = re.match(r"^pifu(\d)_?(.*)$", name)
    if not m:
        return None
    body, light = CARRIAGES[(int(m.group(1)) - 1) % len(CARRIAGES)]
    part = m.group(2)
    if part.startswith("chelun"):
        r = min(w, h) / 2 - 3
        spokes = "".join(f'<line x1="{w / 2}" y1="{h / 2}" x2="{w / 2 + r * math.cos(a):.1f}" y2="{h / 2 + r * math.sin(a):.1f}" {st(2)}/>'
                         for a in [i * math.pi / 4 for i in range(8)])
        back = "_back" if part.endswith(("3", "4")) else ""
        return (f'<circle cx="{w / 2}" cy="{h / 2}" r="{r}" fill="{GOLD if not back else HAIR_SHADE}" {st(3)}/>'
                f'<circle cx="{w / 2}" cy="{h / 2}" r="{r * 0.72}" fill="{light}" {st(2)}/>' + spokes +
                f'<circle cx="{w / 2}" cy="{h / 2}" r="{r * 0.22}" fill="{METAL}" {st(2)}/>')
    if part.startswith("_chejia"):
        return f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{h / 2 - 3}" fill="{HAIR_SHADE}" {st(3)}/>'
    if part.startswith("chejia"):
        return (f'<path d="M3,{h / 2} Q{w / 2},{h + 6} {w - 3},{h / 2} L{w - 3},3 L3,3 Z" fill="{GOLD}" {st(3)}/>')
    if part.startswith("_cheshen"):  # the coach's back shell, a round pumpkin
        return f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2 - 3}" ry="{h / 2 - 3}" fill="{body}" {st(4)}/>'
    if part.startswith("cheshen"):
        ribs = (f'<path d="M{w * 0.3},6 Q{w * 0.2},{h / 2} {w * 0.3},{h - 6} M{w * 0.7},6 Q{w * 0.8},{h / 2} {w * 0.7},{h - 6}" '
                f'fill="none" stroke="{OUT}" stroke-opacity="0.45" stroke-width="3"/>')
        return (f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2 - 3}" ry="{h / 2 - 3}" fill="{body}" {st(4)}/>' + ribs +
                f'<rect x="{w * 0.32}" y="{h * 0.14}" width="{w * 0.36}" height="{h * 0.46}" rx="{w * 0.18}" fill="{SKY}" {st(3)}/>'
                f'<path d="M{w * 0.1},{h * 0.78} Q{w / 2},{h * 0.96} {w * 0.9},{h * 0.78}" fill="none" stroke="{GOLD}" stroke-width="6" stroke-linecap="round"/>')
    if part.startswith("chuanglian"):
        return (f'<path d="M4,4 L{w / 2 - 2},4 Q{w * 0.2},{h * 0.5} {w * 0.3},{h - 4} Q10,{h * 0.6} 4,4 Z" fill="{light}" {st(2)}/>'
                f'<path d="M{w - 4},4 L{w / 2 + 2},4 Q{w * 0.8},{h * 0.5} {w * 0.7},{h - 4} Q{w - 10},{h * 0.6} {w - 4},4 Z" fill="{light}" {st(2)}/>')
    if part.startswith("cheding"):
        return (f'<path d="M6,{h - 4} Q{w / 2},{-h * 0.4} {w - 6},{h - 4} Z" fill="{GOLD}" {st(3)}/>'
                + star(w / 2, h * 0.42, h * 0.3, "#ffffff", 2))
    return None


# ---------------------------------------------------------------- title, map, intro regions

def region_drawing(name, w, h):
    if name == "defaultrenwu":
        return princess(w, h)
    if name == "defaultchahua2_renwu":
        return princess(w, h, crown=True, dress=PINK_LIGHT)
    if name == "defaultchahua3_renwu":
        return princess(w, h, hair="#c9a0ff", dress=LILAC, crown=False, wings=True, wand=True)
    if name == "defaulttimu":
        return (f'<rect x="30" y="8" width="{w - 60}" height="{h - 16}" rx="{(h - 16) / 2}" fill="{PINK}" {st(5)}/>'
                f'<rect x="60" y="18" width="{w - 120}" height="22" rx="11" fill="#ffffff" opacity="0.35"/>'
                + text(w / 2, 92, "Quiltera", 66, "#ffffff", outline=OUT)
                + text(w / 2, 128, "princess makeover", 24, "#ffffff")
                + star(44, 30, 22) + star(w - 44, 30, 22) + heart(w - 74, h - 36, 12, PINK_LIGHT))
    if name == "defaultbeijinghou":  # a rainbow behind the title, with clouds at its feet
        bands = "".join(f'<path d="M{60 + i * 18},{h - 40} A{324 - i * 18},{200 - i * 16} 0 0 1 {w - 60 - i * 18},{h - 40}" '
                        f'fill="none" stroke="{c}" stroke-width="18" opacity="0.85"/>'
                        for i, c in enumerate([ROOF, "#ffb36b", SUN, GRASS, SKY_TOP, LILAC]))
        return bands + cloud(100, h - 40, 80) + cloud(w - 100, h - 40, 80) + cloud(w / 2, 30, 36, 0.8)
    if name == "defaultbeijingqian":  # bushes and flowers along the bottom of the title
        bush = "".join(f'<circle cx="{x}" cy="{h * 0.7}" r="{r}" fill="{GRASS_DEEP}" {st(3)}/>'
                       for x, r in [(20, 60), (110, 50), (200, 62), (300, 46), (400, 58), (490, 48), (580, 62), (680, 52), (760, 60)])
        flowers = "".join(flower(x, y, 12, c) for x, y, c in [(60, 50, PINK), (160, 70, SUN), (250, 40, LILAC),
                                                                (350, 75, PINK_LIGHT), (450, 45, ROOF), (540, 70, "#ffffff"),
                                                                (630, 40, PINK), (720, 65, SUN)])
        return bush + f'<rect x="0" y="{h * 0.7}" width="{w}" height="{h * 0.3}" fill="{GRASS_DEEP}"/>' + flowers
    if name == "defaultchuanglian":  # the intro bedroom's curtain valance
        return (f'<path d="M0,0 L{w},0 L{w},{h * 0.35} ' + " ".join(f'Q{w - (i + 0.5) * w / 6},{h * 0.6} {w - (i + 1) * w / 6},{h * 0.35}' for i in range(6))
                + f' Z" fill="{PINK}" {st()}/>'
                f'<path d="M0,{h * 0.3} Q{w * 0.12},{h * 0.6} {w * 0.06},{h - 4} L0,{h - 4} Z" fill="{PINK_LIGHT}" {st(3)}/>'
                f'<path d="M{w},{h * 0.3} Q{w * 0.88},{h * 0.6} {w * 0.94},{h - 4} L{w},{h - 4} Z" fill="{PINK_LIGHT}" {st(3)}/>'
                f'<rect x="0" y="0" width="{w}" height="16" fill="{GOLD}" {st(3)}/>')
    animals = {
        "defaultjiejing_zhizuoyemian_dongwu": lambda: bird(w, h, "#ffb36b"),
        "defaultjiejing_SPAyemian_dongwu": lambda: duck(w, h),
        "defaultjiejing_huazhuangyemian_dongwu": lambda: butterfly(w, h, PINK),
        "defaultjiejing_huanzhuangyemian_dongwu": lambda: butterfly(w, h, LILAC),
        "defaultjiejing_huazhuang_huapen_dongwu": lambda: pot(w, h),
        "defaultjiejing_waijing_dongwu": lambda: bunny(w, h),
    }
    if name in animals:
        return animals[name]()
    return carriage_region(name, w, h) or character_region(name, w, h)


def bird(w, h, colour):
    return (f'<ellipse cx="{w * 0.5}" cy="{h * 0.55}" rx="{w * 0.32}" ry="{h * 0.26}" fill="{colour}" {st(3)}/>'
            f'<path d="M{w * 0.4},{h * 0.5} Q{w * 0.5},{h * 0.25} {w * 0.62},{h * 0.52}" fill="#ffffff" {st(2)}/>'
            f'<circle cx="{w * 0.72}" cy="{h * 0.45}" r="3" fill="{EYE}"/>'
            f'<path d="M{w * 0.8},{h * 0.5} L{w * 0.95},{h * 0.55} L{w * 0.8},{h * 0.6} Z" fill="{SUN}" {st(2)}/>')


def duck(w, h):
    return (f'<ellipse cx="{w * 0.45}" cy="{h * 0.68}" rx="{w * 0.36}" ry="{h * 0.22}" fill="{SUN}" {st(3)}/>'
            f'<circle cx="{w * 0.66}" cy="{h * 0.36}" r="{w * 0.17}" fill="{SUN}" {st(3)}/>'
            f'<circle cx="{w * 0.7}" cy="{h * 0.32}" r="3" fill="{EYE}"/>'
            f'<path d="M{w * 0.8},{h * 0.38} L{w * 0.97},{h * 0.42} L{w * 0.8},{h * 0.47} Z" fill="#ffb36b" {st(2)}/>')


def butterfly(w, h, colour):
    return (f'<ellipse cx="{w * 0.3}" cy="{h * 0.38}" rx="{w * 0.22}" ry="{h * 0.2}" fill="{colour}" {st(3)}/>'
            f'<ellipse cx="{w * 0.7}" cy="{h * 0.38}" rx="{w * 0.22}" ry="{h * 0.2}" fill="{colour}" {st(3)}/>'
            f'<ellipse cx="{w * 0.33}" cy="{h * 0.68}" rx="{w * 0.16}" ry="{h * 0.14}" fill="{PINK_LIGHT}" {st(3)}/>'
            f'<ellipse cx="{w * 0.67}" cy="{h * 0.68}" rx="{w * 0.16}" ry="{h * 0.14}" fill="{PINK_LIGHT}" {st(3)}/>'
            f'<rect x="{w * 0.46}" y="{h * 0.25}" width="{w * 0.08}" height="{h * 0.6}" rx="3" fill="{OUT}"/>')


def pot(w, h):
    return (f'<path d="M{w * 0.2},{h * 0.55} L{w * 0.8},{h * 0.55} L{w * 0.7},{h - 3} L{w * 0.3},{h - 3} Z" fill="{ROOF}" {st(3)}/>'
            f'<line x1="{w / 2}" y1="{h * 0.55}" x2="{w / 2}" y2="{h * 0.3}" stroke="{GRASS_DEEP}" stroke-width="4"/>'
            + flower(w / 2, h * 0.25, w * 0.11, PINK))


def bunny(w, h):
    return (f'<ellipse cx="{w * 0.38}" cy="{h * 0.25}" rx="{w * 0.08}" ry="{h * 0.2}" fill="#ffffff" {st(3)}/>'
            f'<ellipse cx="{w * 0.6}" cy="{h * 0.25}" rx="{w * 0.08}" ry="{h * 0.2}" fill="#ffffff" {st(3)}/>'
            f'<ellipse cx="{w * 0.5}" cy="{h * 0.72}" rx="{w * 0.3}" ry="{h * 0.24}" fill="#ffffff" {st(3)}/>'
            f'<circle cx="{w * 0.5}" cy="{h * 0.5}" r="{w * 0.2}" fill="#ffffff" {st(3)}/>'
            f'<circle cx="{w * 0.43}" cy="{h * 0.48}" r="2.5" fill="{EYE}"/><circle cx="{w * 0.57}" cy="{h * 0.48}" r="2.5" fill="{EYE}"/>'
            f'<circle cx="{w * 0.5}" cy="{h * 0.56}" r="2.5" fill="{PINK}"/>')


def read_atlas(path):
    """Pages of a text atlas: [(page file, w, h, [(region, x, y, w, h)])]."""
    pages, page, region = [], None, None
    for raw in open(path):
        line = raw.rstrip("\n")
        if not line.strip():
            page = None
            continue
        if page is None:
            page, region = [line.strip(), 0, 0, []], None
            pages.append(page)
            continue
        if ":" not in line:
            region = [line.strip(), 0, 0, 0, 0]
            page[3].append(region)
            continue
        key, value = [p.strip() for p in line.split(":", 1)]
        numbers = [int(float(v)) for v in value.split(",")] if key in ("size", "xy") else None
        if region is None and key == "size":
            page[1], page[2] = numbers
        elif region is not None and key == "xy":
            region[1], region[2] = numbers
        elif region is not None and key == "size":
            region[3], region[4] = numbers
    return pages


def draw_atlases(folder, written):
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".atlas"):
            continue
        for page, pw, ph, regions in read_atlas(os.path.join(folder, file)):
            body, missing = [], []
            for name, x, y, w, h in regions:
                drawing = region_drawing(name, w, h)
                if drawing is None:
                    missing.append(name)
                    continue
                clip = f"c{len(body)}"
                body.append(f'<clipPath id="{clip}"><rect x="{x}" y="{y}" width="{w}" height="{h}"/></clipPath>'
                            f'<g clip-path="url(#{clip})"><g transform="translate({x},{y})">{drawing}</g></g>')
            if missing:
                print(f"draw_shell: {page}: no drawing for {', '.join(missing)}; left to the manifest")
                continue
            write(folder, page, pw, ph, "\n".join(body), written)


def write(folder, png, w, h, body, written):
    name = os.path.splitext(png)[0] + ".svg"
    with open(os.path.join(folder, name), "w") as out:
        out.write(svg(w, h, body))
    written.append(name)


# ---------------------------------------------------------------- backgrounds

# Backgrounds are drawn large enough that, scaled by the window's smaller factor and centred,
# they cover 3:4, 9:16 and 4:3 windows: 1376 points square around the 768 x 1024 design screen.
BG = 1376
BX, BY = (BG - 768) / 2, (BG - 1024) / 2


def background(scene):
    """`scene` draws in design-screen points (y down, the screen is 0..768 x 0..1024; the picture
    reaches BX points further left and right and BY further up and down)."""
    return svg(BG, BG, f'<g transform="translate({BX},{BY})">{scene}</g>')


L, R, T, B = -BX, 768 + BX, -BY, 1024 + BY  # the picture's edges in design points


def sky_and_ground(ground_y, ground=GRASS, sky_top=SKY_TOP, sky=SKY):
    return (f'<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{sky_top}"/>'
            f'<stop offset="1" stop-color="{sky}"/></linearGradient></defs>'
            f'<rect x="{L}" y="{T}" width="{BG}" height="{ground_y - T + 2}" fill="url(#sky)"/>'
            f'<rect x="{L}" y="{ground_y}" width="{BG}" height="{B - ground_y}" fill="{ground}"/>')


def hills(y, colour=GRASS_DEEP, opacity=0.55):
    return "".join(f'<ellipse cx="{x}" cy="{y}" rx="{r}" ry="{r * 0.45}" fill="{colour}" opacity="{opacity}"/>'
                   for x, r in [(L + 60, 260), (180, 220), (520, 280), (R - 40, 240)])


def title_bushes():
    """The title's front band (kaichang_beijingqian, 768 wide) continued to the picture's edges."""
    top = 742
    out = "".join(f'<circle cx="{x}" cy="{top + 98}" r="{r}" fill="{GRASS_DEEP}" {st(3)}/>'
                  for x, r in [(L + 20, 60), (L + 110, 50), (L + 200, 62), (-30, 56), (800, 56), (R - 200, 62), (R - 110, 50), (R - 20, 60)])
    out += f'<rect x="{L}" y="{top + 98}" width="{BG}" height="{B - top - 98}" fill="{GRASS_DEEP}"/>'
    out += f'<rect x="{L}" y="{top + 140}" width="{BG}" height="{B - top - 140}" fill="{GRASS}"/>'
    return out + "".join(flower(x, y, 12, c) for x, y, c in [(L + 60, top + 50, PINK), (L + 160, top + 70, SUN), (-60, top + 45, LILAC),
                                                             (830, top + 50, PINK_LIGHT), (R - 160, top + 70, ROOF), (R - 60, top + 45, SUN)])


def title_background():
    # The sun sits left of the rainbow, inside the part of the design screen that 4:3 and 9:16
    # windows both show, peeking from behind a cloud.
    return background(sky_and_ground(700) + hills(705)
                      + f'<circle cx="84" cy="84" r="56" fill="{SUN}" {st()}/>'
                      + cloud(L + 140, 120, 90) + cloud(R - 120, 200, 80)
                      + cloud(120, 420, 60, 0.8) + cloud(640, 470, 70, 0.8)
                      + "".join(tree(x, 720, 180) for x in (L + 80, -60, 830, R - 60))
                      + title_bushes()
                      + "".join(flower(x, y, 10, c) for x, y, c in [(L + 40, 960, PINK), (-120, 1000, SUN), (860, 990, LILAC),
                                                                    (R - 80, 1010, PINK), (L + 150, 1120, "#ffffff"), (R - 200, 1130, SUN)]))


def wall_room(wall, stripe, floor, floor_line, extras=""):
    """An indoor room: striped wallpaper, a skirting board and a floor from y = floor_line."""
    stripes = "".join(f'<rect x="{x}" y="{T}" width="40" height="{floor_line - T}" fill="{stripe}"/>'
                      for x in range(int(L), int(R), 96))
    return background(f'<rect x="{L}" y="{T}" width="{BG}" height="{BG}" fill="{wall}"/>' + stripes
                      + f'<rect x="{L}" y="{floor_line}" width="{BG}" height="{B - floor_line}" fill="{floor}"/>'
                      f'<rect x="{L}" y="{floor_line - 14}" width="{BG}" height="18" fill="#ffffff" opacity="0.7"/>' + extras)


def window(x, y, w, h, curtain=PINK_LIGHT):
    """An arched window with curtains on a rod, tied back at their middle: soft drapes with round
    hems, so they read as cloth and not as points beside whatever stands in front."""
    def drape(edge, inner, tie):
        # from the rod at the outer edge, in to the tie, out again to a rounded hem
        hem = y + h + 18
        return (f'<path d="M{edge},{y - 8} L{inner},{y - 8} Q{tie},{y + h * 0.3} {tie},{y + h * 0.58} '
                f'Q{tie},{y + h * 0.8} {inner},{hem - 6} Q{(inner + edge) / 2},{hem + 6} {edge},{hem} Z" '
                f'fill="{curtain}" {st(3)}/>'
                f'<ellipse cx="{(tie + edge) / 2}" cy="{y + h * 0.58}" rx="{abs(tie - edge) / 2 + 2}" ry="6" fill="{GOLD}" {st(2)}/>')
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{w / 2}" fill="{SKY}" {st()}/>'
            + cloud(x + w * 0.45, y + h * 0.45, w * 0.25)
            + f'<line x1="{x + w / 2}" y1="{y + 8}" x2="{x + w / 2}" y2="{y + h}" {st(4)}/>'
            + drape(x - 26, x + w * 0.22, x + 4) + drape(x + w + 26, x + w * 0.78, x + w - 4)
            + f'<rect x="{x - 36}" y="{y - 16}" width="{w + 72}" height="10" rx="5" fill="{WOOD}" {st(3)}/>'
            f'<circle cx="{x - 38}" cy="{y - 11}" r="8" fill="{GOLD}" {st(2)}/><circle cx="{x + w + 38}" cy="{y - 11}" r="8" fill="{GOLD}" {st(2)}/>')


def shelf(x, y, w, things):
    out = f'<rect x="{x}" y="{y}" width="{w}" height="16" rx="4" fill="{WOOD}" {st()}/>'
    for i, (kind, colour) in enumerate(things):
        cx = x + (i + 0.5) * w / len(things)
        if kind == "jar":
            out += (f'<rect x="{cx - 22}" y="{y - 60}" width="44" height="60" rx="10" fill="{colour}" {st()}/>'
                    f'<rect x="{cx - 26}" y="{y - 72}" width="52" height="16" rx="5" fill="{WOOD_LIGHT}" {st(3)}/>')
        elif kind == "bottle":
            out += (f'<rect x="{cx - 16}" y="{y - 70}" width="32" height="70" rx="12" fill="{colour}" {st()}/>'
                    f'<rect x="{cx - 7}" y="{y - 88}" width="14" height="20" rx="3" fill="{GOLD}" {st(3)}/>')
        elif kind == "plant":
            out += (f'<path d="M{cx - 20},{y - 40} L{cx + 20},{y - 40} L{cx + 14},{y} L{cx - 14},{y} Z" fill="{ROOF}" {st(3)}/>'
                    f'<circle cx="{cx - 14}" cy="{y - 58}" r="18" fill="{GRASS_DEEP}" {st(3)}/><circle cx="{cx + 12}" cy="{y - 64}" r="20" fill="{GRASS}" {st(3)}/>')
        elif kind == "towel":
            out += f'<rect x="{cx - 36}" y="{y - 36}" width="72" height="36" rx="10" fill="{colour}" {st()}/>'
    return out


def bubbles(points):
    return "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffffff" opacity="0.55" {st(2)}/>' for x, y, r in points)


def room_backgrounds():
    tiles = "".join(f'<rect x="{x}" y="{y}" width="92" height="92" rx="10" fill="#ffffff" opacity="0.35"/>'
                    for x in range(int(L), int(R), 100) for y in range(int(T), 760, 100))
    return {
        "bg_makeup.png": wall_room("#ffd9e8", "#ffe7f0", WOOD_LIGHT, 780,
                                   window(-210, 120, 170, 260) + window(810, 120, 170, 260)
                                   + shelf(-260, 520, 220, [("bottle", PINK), ("bottle", LILAC), ("bottle", MINT)])
                                   + shelf(808, 520, 220, [("bottle", SUN), ("bottle", PINK_DEEP), ("plant", None)])
                                   + star(120, 60, 22) + star(650, 90, 18) + heart(384, 40, 24, PINK)),
        "bg_mask.png": background(f'<rect x="{L}" y="{T}" width="{BG}" height="{BG}" fill="#c9efe6"/>' + tiles
                                  + f'<rect x="{L}" y="760" width="{BG}" height="{B - 760}" fill="#9fd9cb"/>'
                                  + shelf(-270, 460, 240, [("towel", PINK_LIGHT), ("towel", "#ffffff"), ("plant", None)])
                                  + shelf(800, 460, 240, [("bottle", MINT), ("jar", PINK_LIGHT), ("bottle", SKY_TOP)])
                                  + bubbles([(80, 120, 30), (150, 60, 18), (680, 140, 36), (610, 70, 16), (-120, 260, 26),
                                             (900, 280, 30), (384, 50, 20)])),
        # The rug she stands on is hers (a slot of her skeleton), so it stays under her feet at
        # every window shape; the floor starts above her feet. In a 4:3 window the left margin
        # is behind the category buttons, so the wardrobe stands on the right only.
        "bg_dressup.png": wall_room("#eadcff", "#f3eaff", "#f6d6e6", 720,
                                    wardrobe(820, 120) + bunting(150, [PINK, LILAC, "#ffffff", SUN])
                                    + star(140, 80, 20, GOLD) + star(620, 60, 24, GOLD) + heart(384, 60, 22, LILAC)),
        "bg_diy.png": wall_room("#fbe3c4", "#f6d5ae", WOOD, 760,
                                shelf(-270, 300, 240, [("jar", PINK), ("jar", SUN), ("jar", GRASS)])
                                + shelf(800, 300, 240, [("jar", LILAC), ("jar", ROOF), ("jar", MINT)])
                                # her head is at the middle of the wall: the windows stand either side of her
                                + window(50, 330, 140, 170, "#ffe8a8") + window(578, 330, 140, 170, "#ffe8a8")
                                + bunting(24, [ROOF, SUN, GRASS, SKY_TOP])
                                + f'<rect x="{L}" y="840" width="{BG}" height="40" fill="{WOOD_LIGHT}" {st()}/>'),
        "bg_huaduo.png": background(sky_and_ground(640) + hills(650) + cloud(90, 140, 70) + cloud(660, 90, 60)
                                    + cloud(L + 120, 300, 70) + cloud(R - 110, 260, 80)
                                    + fence(640) + "".join(flower(x, y, 14, c) for x, y, c in
                                                           [(L + 60, 760, PINK), (-60, 820, SUN), (40, 740, LILAC), (720, 760, PINK_LIGHT),
                                                            (820, 830, ROOF), (R - 60, 760, SUN), (L + 130, 1000, "#ffffff"),
                                                            (R - 150, 1050, PINK), (140, 1120, LILAC), (620, 1140, SUN)])),
        "bg_mache.png": background(sky_and_ground(660) + hills(665) + castle(384, 660, 0.8)
                                   + cloud(110, 150, 70) + cloud(680, 110, 60) + cloud(L + 140, 330, 80) + cloud(R - 140, 300, 70)
                                   + f'<path d="M{L},{B} L{L},900 Q384,760 {R},900 L{R},{B} Z" fill="{WOOD_LIGHT}" opacity="0.8"/>'
                                   # right of the castle only flowers: a 4:3 window puts the finish button there
                                   + "".join(tree(x, 680, 170) for x in (L + 90, -80))
                                   + "".join(flower(x, y, 14, c) for x, y, c in ((850, 676, PINK), (905, 688, SUN),
                                                                                  (965, 674, LILAC), (1025, 686, "#ffffff")))),
        "bg_show.png": stage(),
        "chahua1_bg.png": background(sky_and_ground(700, GRASS, "#8c7fd6", "#ffc7de") + hills(705, GRASS_DEEP, 0.6)
                                     + castle(384, 700, 1.15) + star(L + 100, 80, 16, "#ffffff") + star(120, 40, 12, "#ffffff")
                                     + star(560, 60, 14, "#ffffff") + star(R - 90, 150, 18, "#ffffff")
                                     # the moon inside what both 4:3 and 9:16 windows show
                                     + f'<circle cx="700" cy="110" r="52" fill="#fff3c4" {st()}/>'
                                     + "".join(tree(x, 720, 190) for x in (L + 80, -40, 810, R - 60))),
        "chahua2_bg.png": wall_room("#ffe1ec", "#ffeef4", WOOD_LIGHT, 800,
                                    window(150, 150, 200, 300) + window(470, 150, 200, 300)
                                    + bed(-350, 640) + mirror(840, 330)),
        "chahua3_bg.png": background(f'<rect x="{L}" y="{T}" width="{BG}" height="{BG}" fill="#3f3a78"/>'
                                     + f'<rect x="{L}" y="760" width="{BG}" height="{B - 760}" fill="#5a4f9a"/>'
                                     + "".join(star(x, y, r, SUN, 2) for x, y, r in
                                               [(L + 80, 80, 14), (60, 150, 10), (200, 50, 16), (420, 120, 12), (600, 60, 18),
                                                (740, 200, 10), (R - 90, 90, 14), (-150, 300, 12), (920, 380, 16), (100, 520, 10),
                                                (680, 560, 12), (L + 60, 620, 10), (R - 60, 640, 12)])
                                     + f'<circle cx="690" cy="120" r="60" fill="#fff3c4" {st()}/>'
                                     + f'<circle cx="716" cy="102" r="52" fill="#3f3a78"/>'
                                     + f'<ellipse cx="384" cy="840" rx="300" ry="60" fill="{LILAC}" opacity="0.5"/>'),
    }


def bunting(y, colours):
    """A string of little flags across the top of a room, edge to edge."""
    out = f'<path d="M{L},{y} ' + " ".join(f"Q{x + 48},{y + 24} {x + 96},{y}" for x in range(int(L), int(R), 96)) + f'" fill="none" {st(3)}/>'
    for i, x in enumerate(range(int(L), int(R), 48)):
        dip = 12 if i % 2 else 0
        out += (f'<path d="M{x + 6},{y + dip} L{x + 42},{y + dip} L{x + 24},{y + dip + 44} Z" '
                f'fill="{colours[i % len(colours)]}" {st(3)}/>')
    return out


def wardrobe(x, y):
    return (f'<rect x="{x}" y="{y}" width="240" height="600" rx="20" fill="{WOOD_LIGHT}" {st()}/>'
            f'<line x1="{x + 120}" y1="{y + 20}" x2="{x + 120}" y2="{y + 580}" {st(4)}/>'
            f'<circle cx="{x + 105}" cy="{y + 300}" r="8" fill="{GOLD}" {st(3)}/><circle cx="{x + 135}" cy="{y + 300}" r="8" fill="{GOLD}" {st(3)}/>'
            f'<path d="M{x + 40},{y - 20} Q{x + 120},{y - 70} {x + 200},{y - 20} Z" fill="{PINK}" {st()}/>')


def fence(ground):
    posts = "".join(f'<rect x="{x}" y="{ground - 90}" width="30" height="110" rx="8" fill="#ffffff" {st(3)}/>'
                    for x in range(int(L), int(R), 70))
    return (f'<rect x="{L}" y="{ground - 60}" width="{BG}" height="18" fill="#ffffff" {st(3)}/>' + posts)


def castle(cx, ground, s):
    def tower(x, w, h, roof=PINK):
        return (f'<rect x="{x - w / 2}" y="{ground - h}" width="{w}" height="{h}" fill="#fff2f7" {st()}/>'
                f'<path d="M{x - w / 2 - 12},{ground - h} L{x},{ground - h - w * 1.1} L{x + w / 2 + 12},{ground - h} Z" fill="{roof}" {st()}/>'
                f'<rect x="{x - 12}" y="{ground - h + 40}" width="24" height="36" rx="12" fill="{SKY}" {st(3)}/>')
    return (f'<g transform="translate({cx},{ground}) scale({s}) translate({-cx},{-ground})">'
            + tower(cx - 170, 90, 330, LILAC) + tower(cx + 170, 90, 330, LILAC)
            + f'<rect x="{cx - 150}" y="{ground - 250}" width="300" height="250" fill="#fff2f7" {st()}/>'
            + tower(cx, 120, 400)
            + f'<path d="M{cx - 45},{ground} L{cx - 45},{ground - 80} Q{cx},{ground - 130} {cx + 45},{ground - 80} L{cx + 45},{ground} Z" fill="{WOOD}" {st()}/>'
            + "".join(f'<rect x="{x}" y="{ground - 280}" width="30" height="34" fill="#fff2f7" {st(3)}/>' for x in range(int(cx - 150), int(cx + 150), 60))
            + f'<line x1="{cx}" y1="{ground - 532}" x2="{cx}" y2="{ground - 590}" {st(4)}/><path d="M{cx},{ground - 590} L{cx + 40},{ground - 578} L{cx},{ground - 566} Z" fill="{ROOF}" {st(3)}/>'
            + '</g>')


def bed(x, y):
    return (f'<rect x="{x}" y="{y}" width="320" height="150" rx="30" fill="{PINK_LIGHT}" {st()}/>'
            f'<rect x="{x}" y="{y - 120}" width="40" height="280" rx="14" fill="{WOOD}" {st()}/>'
            f'<ellipse cx="{x + 100}" cy="{y + 10}" rx="60" ry="30" fill="#ffffff" {st()}/>')


def mirror(x, y):
    return (f'<ellipse cx="{x + 110}" cy="{y + 150}" rx="100" ry="150" fill="{GOLD}" {st()}/>'
            f'<ellipse cx="{x + 110}" cy="{y + 150}" rx="78" ry="126" fill="{SKY}" {st(3)}/>'
            f'<rect x="{x}" y="{y + 300}" width="220" height="170" rx="16" fill="{WOOD_LIGHT}" {st()}/>')


def stage():
    """The show's stage: red curtains, a gold pelmet, spotlights and the boards."""
    curtain = "#e0566e"
    folds = "".join(f'<path d="M{x},{T} Q{x + 30},500 {x},{800}" fill="none" stroke="#b83a55" stroke-width="8" stroke-linecap="round"/>'
                    for x in list(range(int(L) + 40, 40, 60)) + list(range(760, int(R), 60)))
    return background(f'<rect x="{L}" y="{T}" width="{BG}" height="{BG}" fill="#5b3a6e"/>'
                      f'<path d="M40,{T} L40,800 L728,800 L728,{T} Z" fill="#7a4f8f"/>'
                      + "".join(f'<path d="M{x},{T} L{x - 160},800 L{x + 160},800 Z" fill="#fff3c4" opacity="0.18"/>' for x in (180, 384, 588))
                      + f'<path d="M{L},{T} L{L},820 Q-40,800 60,820 Q40,400 120,{T} Z" fill="{curtain}" {st()}/>'
                      f'<path d="M{R},{T} L{R},820 Q808,800 708,820 Q728,400 648,{T} Z" fill="{curtain}" {st()}/>' + folds
                      + f'<path d="M{L},{T} L{R},{T} L{R},120 ' + " ".join(f'Q{R - (i + 0.5) * BG / 8},200 {R - (i + 1) * BG / 8},120' for i in range(8))
                      + f' Z" fill="{curtain}" {st()}/>'
                      f'<rect x="{L}" y="{T}" width="{BG}" height="{40 - T}" fill="{curtain}"/>'
                      f'<rect x="{L}" y="20" width="{BG}" height="24" fill="{GOLD}" {st()}/>'
                      f'<rect x="{L}" y="800" width="{BG}" height="{B - 800}" fill="{WOOD}"/>'
                      f'<rect x="{L}" y="800" width="{BG}" height="30" fill="{GOLD}" {st()}/>'
                      + "".join(f'<line x1="{L}" y1="{y}" x2="{R}" y2="{y}" stroke="{OUT}" stroke-opacity="0.25" stroke-width="3"/>' for y in range(880, int(B), 80))
                      + "".join(star(x, 70, 16, SUN) for x in (120, 384, 648)))


# ---------------------------------------------------------------- map places

PLACES = [  # per place (DIY, spa, makeup, dress-up, flower, show): wall, roof, sign
    ("#ffe6b8", WOOD, "diy"), ("#c9efe6", MINT, "spa"), ("#ffd9e8", PINK, "makeup"),
    ("#eadcff", LILAC, "dressup"), ("#dcf5d2", GRASS_DEEP, "flower"), ("#fff0c4", ROOF, "show"),
]


def sign_symbol(kind, cx, cy, s):
    """The picture on a place's sign, saying what the room is for."""
    if kind == "diy":  # a bowl with a spoon
        return (f'<path d="M{cx - s},{cy - s * 0.1} L{cx + s},{cy - s * 0.1} Q{cx + s},{cy + s * 0.9} {cx},{cy + s * 0.9} Q{cx - s},{cy + s * 0.9} {cx - s},{cy - s * 0.1} Z" fill="{MINT}" {st(3)}/>'
                f'<line x1="{cx + s * 0.2}" y1="{cy}" x2="{cx + s * 0.8}" y2="{cy - s * 0.9}" {st(5)}/>')
    if kind == "spa":  # a drop and bubbles
        return (f'<path d="M{cx},{cy - s} Q{cx + s * 0.8},{cy} {cx + s * 0.6},{cy + s * 0.4} A{s * 0.62},{s * 0.62} 0 0 1 {cx - s * 0.6},{cy + s * 0.4} Q{cx - s * 0.8},{cy} {cx},{cy - s} Z" fill="{SKY_TOP}" {st(3)}/>'
                + bubbles([(cx + s * 0.9, cy - s * 0.6, s * 0.22), (cx - s * 0.9, cy - s * 0.3, s * 0.16)]))
    if kind == "makeup":  # a lipstick
        return (f'<rect x="{cx - s * 0.35}" y="{cy}" width="{s * 0.7}" height="{s * 0.9}" rx="4" fill="{GOLD}" {st(3)}/>'
                f'<path d="M{cx - s * 0.28},{cy} L{cx - s * 0.28},{cy - s * 0.6} L{cx + s * 0.28},{cy - s} L{cx + s * 0.28},{cy} Z" fill="{LIPS}" {st(3)}/>')
    if kind == "dressup":  # a dress
        return (f'<path d="M{cx - s * 0.35},{cy - s} Q{cx},{cy - s * 0.75} {cx + s * 0.35},{cy - s} L{cx + s * 0.6},{cy - s * 0.6} '
                f'L{cx + s * 0.3},{cy - s * 0.15} Q{cx + s * 1.1},{cy + s * 0.9} {cx + s},{cy + s} L{cx - s},{cy + s} '
                f'Q{cx - s * 1.1},{cy + s * 0.9} {cx - s * 0.3},{cy - s * 0.15} L{cx - s * 0.6},{cy - s * 0.6} Z" fill="{PINK}" {st(3)}/>'
                f'<line x1="{cx - s * 0.32}" y1="{cy - s * 0.15}" x2="{cx + s * 0.32}" y2="{cy - s * 0.15}" stroke="{GOLD}" stroke-width="3"/>')
    if kind == "flower":
        return flower(cx, cy, s * 0.5, PINK, SUN, 3)
    return star(cx, cy, s, SUN, 3)  # the show


def house_feature(kind, w, h, body_top):
    """What makes each place look like itself, drawn behind (first) and over (second) the house."""
    if kind == "diy":  # a chimney with a puff of smoke
        return (f'<rect x="{w * 0.7}" y="{h * 0.1}" width="40" height="90" fill="{ROOF}" {st()}/>' + cloud(w * 0.78, h * 0.06, 26, 0.9), "")
    if kind == "spa":  # bubbles rising
        return ("", bubbles([(w * 0.12, h * 0.2, 16), (w * 0.2, h * 0.1, 10), (w * 0.86, h * 0.16, 14), (w * 0.8, h * 0.06, 8)]))
    if kind == "makeup":  # hearts
        return ("", heart(w * 0.14, h * 0.3, 14, PINK_LIGHT) + heart(w * 0.86, h * 0.3, 14, PINK_LIGHT))
    if kind == "dressup":  # a striped awning over the door
        stripes = "".join(f'<path d="M{w * 0.3 + i * w * 0.08},{h * 0.63} L{w * 0.3 + (i + 1) * w * 0.08},{h * 0.63} L{w * 0.3 + (i + 1) * w * 0.08},{h * 0.69} '
                          f'Q{w * 0.3 + (i + 0.5) * w * 0.08},{h * 0.73} {w * 0.3 + i * w * 0.08},{h * 0.69} Z" fill="{PINK if i % 2 else "#ffffff"}" {st(3)}/>'
                          for i in range(5))
        return ("", stripes)
    if kind == "flower":  # flowers on the roof
        return ("", "".join(flower(x, y, 11, c) for x, y, c in [(w * 0.3, h * 0.25, PINK), (w * 0.7, h * 0.25, SUN), (w * 0.5, h * 0.1, LILAC)]))
    lights = "".join(f'<circle cx="{w * 0.12 + i * w * 0.76 / 8}" cy="{body_top + 4}" r="7" fill="{SUN}" {st(2)}/>' for i in range(9))
    return ("", lights)  # the show: marquee lights


def house(w, h, wall, roof, kind):
    body_top = h * 0.42
    behind, over = house_feature(kind, w, h, body_top)
    return svg(w, h, behind +
               f'<ellipse cx="{w / 2}" cy="{h - 12}" rx="{w * 0.46}" ry="12" fill="{OUT}" opacity="0.18"/>'
               f'<rect x="{w * 0.1}" y="{body_top}" width="{w * 0.8}" height="{h - body_top - 14}" rx="16" fill="{wall}" {st()}/>'
               f'<path d="M{w * 0.02},{body_top + 10} L{w / 2},{h * 0.06} L{w * 0.98},{body_top + 10} Z" fill="{roof}" {st()}/>'
               f'<path d="M{w * 0.18},{body_top - 6} L{w * 0.82},{body_top - 6}" stroke="#ffffff" stroke-width="6" stroke-opacity="0.5" stroke-linecap="round"/>'
               f'<circle cx="{w / 2}" cy="{h * 0.28}" r="{w * 0.13}" fill="{PAPER}" {st()}/>'
               + sign_symbol(kind, w / 2, h * 0.28, w * 0.08)
               + f'<path d="M{w * 0.4},{h - 14} L{w * 0.4},{h * 0.72} Q{w / 2},{h * 0.62} {w * 0.6},{h * 0.72} L{w * 0.6},{h - 14} Z" fill="{WOOD}" {st()}/>'
               f'<circle cx="{w * 0.56}" cy="{h * 0.83}" r="5" fill="{GOLD}" {st(2)}/>'
               + "".join(f'<rect x="{x}" y="{h * 0.55}" width="{w * 0.16}" height="{w * 0.16}" rx="10" fill="{SKY}" {st()}/>'
                         f'<line x1="{x + w * 0.08}" y1="{h * 0.55}" x2="{x + w * 0.08}" y2="{h * 0.55 + w * 0.16}" {st(3)}/>'
                         for x in (w * 0.16, w * 0.68))
               + "".join(flower(x, h - 22, 9, c) for x, c in ((w * 0.18, PINK), (w * 0.3, SUN), (w * 0.7, LILAC), (w * 0.82, PINK)))
               + over)


def mushroom(w, h, cap, kind):
    """A place's button on the street. The map spins it for ever, so it is round: a flower of
    eight petals in the place's colour around a white heart holding the place's sign."""
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    petals = "".join(f'<circle cx="{cx + r * 0.62 * math.cos(a):.1f}" cy="{cy + r * 0.62 * math.sin(a):.1f}" r="{r * 0.33:.1f}" '
                     f'fill="{cap}" {st(3)}/>' for a in [i * math.pi / 4 for i in range(8)])
    return svg(w, h, petals + f'<circle cx="{cx}" cy="{cy}" r="{r * 0.55}" fill="{cap}"/>'
               f'<circle cx="{cx}" cy="{cy}" r="{r * 0.44}" fill="#ffffff" {st(3)}/>'
               + sign_symbol(kind, cx, cy, r * 0.26))


def street_scenery():
    """A 1100-point strip of the street's far side: hills, trees and clouds (repeated along it)."""
    w, h = 1100, 700
    return svg(w, h, "".join(f'<ellipse cx="{x}" cy="{h}" rx="{r}" ry="{r * 0.55}" fill="{GRASS_DEEP}" opacity="0.45"/>'
                             for x, r in [(0, 300), (380, 260), (760, 320), (1100, 300)])
               + cloud(180, 140, 80) + cloud(720, 90, 60) + cloud(980, 200, 50, 0.8)
               + "".join(tree(x, h - 20, 170) for x in (80, 560, 1000)))


# ---------------------------------------------------------------- buttons, bubbles, boxes

def menu_buttons():
    w, h = 86, 86
    white = f'fill="#ffffff" {st(3)}'

    def arrow(colour, flip=False):
        bw = 96
        t = f' transform="translate({bw},0) scale(-1,1)"' if flip else ""
        return rounded_button(bw, h, colour, f'<path d="M28,34 L52,34 L52,22 L72,42 L52,62 L52,50 L28,50 Z" {white}{t}/>')
    return {
        "anniu3.png": rounded_button(w, h, PINK, "".join(f'<rect x="24" y="{y}" width="38" height="8" rx="4" {white}/>' for y in (26, 39, 52))),
        "anniu4.png": rounded_button(w, h, PINK_DEEP, f'<path d="M28,26 L58,56 M58,26 L28,56" stroke="{OUT}" stroke-width="14" stroke-linecap="round"/>'
                                     f'<path d="M28,26 L58,56 M58,26 L28,56" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>'),
        "anniu5.png": rounded_button(w, h, MINT, f'<path d="M22,34 L32,34 L46,22 L46,62 L32,50 L22,50 Z" {white}/>'
                                     f'<path d="M52,32 Q60,42 52,52 M58,26 Q70,42 58,58" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'),
        "anniu6.png": rounded_button(w, h, METAL, f'<path d="M22,34 L32,34 L46,22 L46,62 L32,50 L22,50 Z" {white}/>'
                                     f'<path d="M54,32 L66,52 M66,32 L54,52" stroke="{ROOF}" stroke-width="6" stroke-linecap="round"/>'),
        "anniu7.png": rounded_button(w, h, SKY_TOP, f'<path d="M60,40 A17,17 0 1 1 50,25" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>'
                                     f'<path d="M46,16 L60,24 L46,34 Z" {white}/>'),
        "anniu8.png": rounded_button(w, h, LILAC, f'<rect x="20" y="28" width="46" height="32" rx="8" {white}/>'
                                     f'<rect x="34" y="22" width="18" height="8" rx="3" {white}/>'
                                     f'<circle cx="43" cy="44" r="9" fill="{LILAC}" {st(3)}/>'),
        "anniu9.png": rounded_button(w, h, WOOD, star(43, 42, 18, "#ffffff", 3)),
        "anniu10.png": rounded_button(w, h, ROOF, f'<path d="M20,44 L43,22 L66,44 L60,44 L60,62 L26,62 L26,44 Z" {white}/>'
                                      f'<rect x="37" y="48" width="12" height="14" fill="{ROOF}" {st(2)}/>'),
        "anniu11.png": arrow(YES),
        "anniu12.png": arrow(GRASS_DEEP, True),
        "anniu13.png": rounded_button(96, h, SUN, heart(48, 42, 16, "#ffffff", 3)),
        "anniu14.png": arrow(MINT),
    }


LINES = {  # what each room's speaker says, one picture per line
    "diy": (["Let's make a face mask!", "Pick a fruit and mix it in the bowl."], ["Lovely! Let's take it to the spa."]),
    "mask": (["Welcome to the spa!", "Comb my hair and clean my face.", "Drag a tool from the tray onto me."],
             ["I feel so fresh!", "Thank you! Back to the street."]),
    "makeup": (["Time for makeup!", "Lipstick, blush and eye shadow...", "Pick a colour, then paint my face."],
               ["Do I look pretty?", "Now let's find a dress!"]),
    "dressup": (["Help me choose an outfit!", "Tap the clothes and jewels below.", "Try as many as you like."],
                ["I love it! Let's go out."]),
    "huaduo": (["Hello! I am the flower fairy.", "Let's grow a flower together.", "Carry each piece to its grey place.", "Watch it bloom!"],
               ["What a beautiful flower!", "Thank you, fairy!", "I'll wear it to the ball."]),
    # The carriage room has one bubble (its first), opened when the child is done decorating.
    "mache": (["My carriage is ready!", "Off to the ball we go!"], ["Let's decorate my carriage!", "Choose wheels, a roof and curtains."]),
}
INTRO = ["Once upon a time, a princess lived in a castle.", "Tonight is the royal ball!",
         "But the princess is not ready...", "Then a kind fairy came to help.",
         "\"Let's make you shine, princess!\"", "Let's go! Tap the places on the street."]


def line_picture(w, h, words, size):
    rows = wrap(words, max(12, int(w / (size * 0.62))))
    first = h / 2 - (len(rows) - 1) * size * 0.62 + size * 0.36
    return svg(w, h, "".join(text(w / 2, first + i * size * 1.24, row, size) for i, row in enumerate(rows)))


def bubble(w, h):
    return svg(w, h, f'<path d="M24,6 L{w - 24},6 Q{w - 6},6 {w - 6},24 L{w - 6},{h - 44} Q{w - 6},{h - 26} {w - 24},{h - 26} '
                     f'L{w * 0.3},{h - 26} L{w * 0.22},{h - 4} L{w * 0.2},{h - 26} L24,{h - 26} Q6,{h - 26} 6,{h - 44} L6,24 Q6,6 24,6 Z" '
                     f'fill="{PAPER}" {st()}/>'
                     f'<path d="M30,20 L{w - 30},20" stroke="{PINK_LIGHT}" stroke-width="6" stroke-linecap="round"/>'
                     + heart(w - 36, h - 48, 10, PINK_LIGHT, 2))


def question_box(w, h, question, colour):
    rows = wrap(question, 20)
    return svg(w, h, f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="40" fill="{PAPER}" {st()}/>'
                     f'<rect x="6" y="6" width="{w - 12}" height="70" rx="34" fill="{colour}" {st()}/>'
                     + star(w / 2, 42, 22, SUN, 3)
                     + "".join(text(w / 2, 150 + i * 46, row, 34) for i, row in enumerate(rows)))


def shell_pictures():
    p = {}
    for i, (wall, roof, kind) in enumerate(PLACES, 1):
        p[f"jiejing_fangzi{i}.png"] = house(380, 440, wall, roof, kind)
        p[f"mogu{i}_jiejing.png"] = mushroom(150, 150, roof if roof not in (WOOD, GRASS_DEEP) else (ROOF if kind == "diy" else "#7fcf6e"), kind)
    p["jiejing_yuanjing.png"] = street_scenery()
    for room, words, colour in (("makeup", "Makeup", PINK), ("show", "The Show", ROOF), ("mask", "Spa", MINT), ("huaduo", "Flowers", GRASS_DEEP)):
        p[f"room_{room}.png"] = svg(300, 70, f'<path d="M4,14 L30,14 L30,56 L4,56 L16,35 Z M296,14 L270,14 L270,56 L296,56 L284,35 Z" fill="{colour}" {st(3)}/>'
                                              f'<rect x="24" y="6" width="252" height="56" rx="14" fill="{colour}" {st(3)}/>'
                                              + text(150, 46, words, 32, "#ffffff", outline=OUT))
    p["bg_start.png"] = title_background()
    p["button_1_start.png"] = svg(200, 90, rounded_button(200, 90, LILAC, heart(100, 44, 20, "#ffffff", 3)))
    p["button_2_start.png"] = svg(240, 110, rounded_button(240, 110, PINK, f'<path d="M98,28 L98,78 L146,53 Z" fill="#ffffff" {st(4)}/>'))
    p["click_spark.png"] = svg(16, 16, star(8, 8, 7, SUN, 1))
    p["skip.png"] = svg(130, 64, rounded_button(130, 64, PAPER, text(58, 40, "skip", 24) + f'<path d="M92,22 L106,32 L92,42 Z" fill="{OUT}"/>'))
    p["duihuakuang.png"] = bubble(680, 220)
    p["chahua_duihua_bg.png"] = svg(720, 200, f'<rect x="6" y="6" width="708" height="188" rx="40" fill="{PAPER}" opacity="0.95" {st()}/>'
                                              f'<rect x="30" y="18" width="660" height="8" rx="4" fill="{PINK_LIGHT}"/>')
    for room, (opening, closing) in LINES.items():
        for part, lines in ((1, opening), (2, closing)):
            for n, words in enumerate(lines, 1):
                p[f"duihua{part}_{n}_{room}.png"] = line_picture(600, 150, words, 34)
    for n, words in enumerate(INTRO, 1):
        p[f"duihua{n}_chahua.png"] = line_picture(640, 140, words, 32)
    p["huaxian_duihua_huaduo.png"] = svg(180, 50, f'<rect x="3" y="3" width="174" height="44" rx="22" fill="{LILAC}" {st(3)}/>' + text(90, 33, "Fairy", 24, "#ffffff"))
    # The princess speaks the flower room's goodbye but is not in the room: her plate carries her
    # face, standing out above and below the plate (the band keeps the fairy's plate's place).
    p["gongzhu_duihua_huaduo.png"] = svg(180, 84, f'<rect x="3" y="20" width="174" height="44" rx="22" fill="{PINK}" {st(3)}/>'
                                         f'<path d="M8,44 C4,8 64,8 60,44 L64,76 Q34,84 4,76 Z" fill="{HAIR}" {st(3)}/>'
                                         + face(34, 46, 22, mouth=True)
                                         + f'<path d="M14,36 C12,14 56,14 54,36 C46,26 40,24 34,31 C28,24 22,26 14,36 Z" fill="{HAIR}" {st(2)}/>'
                                         f'<path d="M22,16 L25,3 L30,11 L34,1 L38,11 L43,3 L46,16 Z" fill="{GOLD}" {st(2)}/>'
                                         + text(118, 50, "Princess", 22, "#ffffff"))
    p["xunwenkuang_duihua_mask.png"] = question_box(560, 420, "No face mask yet. Make one in the workshop?", MINT)
    p["xunwenkuang_duihua_diy.png"] = question_box(560, 420, "Your mask is ready! Try it at the spa?", SUN)
    p["yes_duihua_mask.png"] = svg(170, 90, rounded_button(170, 90, YES, f'<path d="M58,46 L78,64 L112,28" fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'))
    p["no_duihua_mask.png"] = svg(170, 90, rounded_button(170, 90, ROOF, f'<path d="M66,26 L104,62 M104,26 L66,62" stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>'))
    for name, body in menu_buttons().items():
        w = 96 if name in ("anniu11.png", "anniu12.png", "anniu13.png", "anniu14.png") else 86
        p[name] = svg(w, 86, body)
    p["Default.png"] = svg(640, 960, f'<rect width="640" height="960" fill="{PINK_LIGHT}"/>'
                                     + "".join(heart(x, y, 16, "#ffffff", 0) for x, y in [(80, 120), (560, 180), (120, 820), (540, 860), (320, 90), (320, 900)])
                                     + f'<circle cx="320" cy="440" r="150" fill="#ffffff" {st(5)}/>'
                                     + f'<path d="M240,470 L250,380 L290,430 L320,360 L350,430 L390,380 L400,470 Z" fill="{GOLD}" {st(5)}/>'
                                     + f'<circle cx="320" cy="410" r="12" fill="{PINK_DEEP}"/>'
                                     + text(320, 660, "Quiltera", 64, PINK_DEEP, outline="#ffffff"))
    p["loading.png"] = svg(768, 1024, f'<rect width="768" height="1024" fill="{PINK_LIGHT}"/>'
                                      + "".join(star(x, y, r, "#ffffff", 0) for x, y, r in [(140, 200, 20), (620, 260, 16), (200, 820, 14), (600, 780, 22)])
                                      + f'<g transform="translate(384,470) scale(1.8) translate(-100,-80)">{loading_carriage()}</g>'
                                      + "".join(f'<circle cx="{324 + i * 40}" cy="700" r="14" fill="{PINK_DEEP}" opacity="{0.4 + i * 0.25}"/>' for i in range(3)))
    p["xiaoshou1.png"] = svg(90, 110, f'<path d="M30,104 L30,60 Q30,50 38,50 L38,14 Q38,4 46,4 Q54,4 54,14 L54,46 Q62,42 68,50 Q76,46 80,56 L80,80 Q80,104 60,104 Z" fill="{SKIN}" {st(3)}/>'
                                      f'<path d="M30,66 Q18,58 14,70 L30,92" fill="{SKIN}" {st(3)}/>')
    p["dotBlue.png"] = svg(24, 24, f'<circle cx="12" cy="12" r="9" fill="{SKY_TOP}" {st(2)}/>')
    return p


def loading_carriage():
    body, light = CARRIAGES[0]
    return (f'<ellipse cx="100" cy="80" rx="85" ry="60" fill="{body}" {st()}/>'
            f'<rect x="72" y="46" width="56" height="50" rx="26" fill="{SKY}" {st(3)}/>'
            f'<path d="M30,30 Q100,-20 170,30 Z" fill="{GOLD}" {st(3)}/>'
            + "".join(f'<circle cx="{x}" cy="150" r="26" fill="{GOLD}" {st(3)}/><circle cx="{x}" cy="150" r="9" fill="{METAL}" {st(2)}/>' for x in (40, 160)))


def main():
    written = []
    shell, hub, characters = (os.path.join(SRC, d) for d in ("shell", "hub", "characters"))
    draw_atlases(shell, written)
    draw_atlases(characters, written)
    pictures = {**shell_pictures(), **room_backgrounds()}
    for name, drawing in pictures.items():
        folder = hub if name.startswith(("bg_", "room_")) and name != "bg_start.png" else shell
        with open(os.path.join(folder, name[:-4] + ".svg"), "w") as out:
            out.write(drawing)
        written.append(name)
    print(f"draw_shell: {len(written)} drawings")


if __name__ == "__main__":
    main()
