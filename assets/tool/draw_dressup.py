#!/usr/bin/env python3
"""Writes the wardrobe's drawings (assets/src/dressup/*.svg): the five category buttons and their
pressed tabs, the list panel and its arrow, and the list icons (hair styles, earrings, necklaces,
dresses, shoes and hand-held things, and the wear-nothing cross), in the pack's palette
(docs/assets.md). The tables below also say what the princess wears for each item:
draw_shell.py draws her skins with wardrobe_part(), so an icon and the look it puts on come from
one row. Its output is committed; run it (and draw_shell.py) again after changing a table."""
import functools
import os

from art import (CLOUD, GOLD, GRASS, HAIR, HAIR_BROWN, LILAC, METAL, MINT, OUT, PAPER, PINK, PINK_DEEP,
                 PINK_LIGHT, ROOF, SKIN, SKY, SKY_TOP, SUN, WOOD, st, write_svg)

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "dressup")
svg = functools.partial(write_svg, FOLDER)  # svg(name, w, h, body) writes a drawing of the wardrobe

LINE = f'stroke="{OUT}" stroke-linejoin="round" stroke-linecap="round"'


def shape(d, fill, width=3):
    return f'<path d="{d}" fill="{fill}" {LINE} stroke-width="{width}"/>'


def circle(x, y, r, fill, width=3):
    return f'<circle cx="{x}" cy="{y}" r="{r}" fill="{fill}" {LINE} stroke-width="{width}"/>'


# ---- symbols, drawn in a 100 x 100 box ----

def head(hair, style):
    """A face with a hair style: 0 long, 1 bob, 2 ponytail, 3 buns."""
    back = {
        0: "M22 48 Q20 20 50 16 Q80 20 78 48 L82 92 Q66 84 50 86 Q34 84 18 92 Z",
        1: "M20 50 Q18 18 50 14 Q82 18 80 50 L80 70 Q50 76 20 70 Z",
        2: "M24 48 Q22 18 50 14 Q78 18 76 48 Z M74 30 Q96 40 88 80 Q80 66 72 52 Z",
        3: "M24 48 Q22 20 50 16 Q78 20 76 48 Z",
    }[style]
    parts = [shape(back, hair)]
    if style == 3:
        parts += [circle(24, 20, 12, hair), circle(76, 20, 12, hair)]
    parts += [circle(50, 52, 24, SKIN),
              shape("M27 44 Q34 24 50 26 Q66 24 73 44 Q60 34 50 38 Q40 34 27 44 Z", hair),
              f'<circle cx="41" cy="54" r="3" fill="{OUT}"/><circle cx="59" cy="54" r="3" fill="{OUT}"/>',
              f'<path d="M44 64 Q50 69 56 64" fill="none" {LINE} stroke-width="2"/>']
    return "".join(parts)


def earring(colour, drop):
    """A hook with a drop: 0 round, 1 heart, 2 star, 3 diamond."""
    hook = f'<path d="M50 10 Q60 10 60 20 Q60 28 50 30" fill="none" {LINE} stroke-width="3"/>'
    ring = circle(50, 36, 6, GOLD)
    drops = {
        0: circle(50, 66, 20, colour),
        1: shape("M50 88 Q22 66 28 52 Q34 40 50 52 Q66 40 72 52 Q78 66 50 88 Z", colour),
        2: shape("M50 44 L57 60 L74 61 L61 72 L66 88 L50 79 L34 88 L39 72 L26 61 L43 60 Z", colour),
        3: shape("M50 44 L70 66 L50 90 L30 66 Z", colour),
    }
    shine = f'<circle cx="44" cy="60" r="3" fill="{CLOUD}"/>'
    return hook + ring + drops[drop] + shine


def necklace(colour, drop):
    chain = f'<path d="M12 14 Q50 78 88 14" fill="none" stroke="{GOLD}" stroke-width="6" stroke-linecap="round"/>'
    chain += f'<path d="M12 14 Q50 78 88 14" fill="none" {LINE} stroke-width="2" stroke-dasharray="2 6"/>'
    pendant = {
        0: circle(50, 64, 12, colour),
        1: shape("M50 86 Q30 70 34 60 Q38 52 50 60 Q62 52 66 60 Q70 70 50 86 Z", colour),
        2: shape("M50 52 L55 62 L66 63 L58 70 L61 82 L50 76 L39 82 L42 70 L34 63 L45 62 Z", colour),
        3: shape("M50 50 L64 66 L50 84 L36 66 Z", colour),
    }
    return chain + pendant[drop] + f'<circle cx="46" cy="62" r="2.5" fill="{CLOUD}"/>'


def dress(colour, trim, style):
    """A dress: bodice, waist sash and a flared skirt; style 1 adds puffed sleeves, 2 a frill."""
    parts = []
    if style == 1:
        parts += [circle(30, 28, 9, trim), circle(70, 28, 9, trim)]
    parts += [shape("M36 18 Q50 26 64 18 L66 44 L34 44 Z", colour),
              shape("M34 44 L66 44 Q84 74 90 94 Q50 102 10 94 Q16 74 34 44 Z", colour),
              shape("M33 42 L67 42 L67 50 L33 50 Z", trim, 2)]
    if style == 2:
        parts.append(shape("M10 94 Q20 84 30 96 Q40 86 50 98 Q60 86 70 96 Q80 84 90 94 Q50 104 10 94 Z", trim, 2))
    parts.append(f'<circle cx="50" cy="46" r="4" fill="{GOLD}" {LINE} stroke-width="2"/>')
    return "".join(parts)


def shoe(colour, bow):
    parts = [shape("M10 70 Q12 46 30 48 Q46 56 60 58 Q82 60 90 74 L90 80 L14 80 Z", colour),
             shape("M76 80 L80 96 L88 96 L90 80 Z", colour),
             f'<path d="M14 80 L90 80" fill="none" {LINE} stroke-width="3"/>']
    if bow:
        parts.append(shape("M30 52 L22 42 L22 62 Z M30 52 L38 42 L38 62 Z", bow, 2))
        parts.append(circle(30, 52, 4, GOLD, 2))
    return "".join(parts)


def handheld(kind):
    """1 handbag, 2 fan, 3 wand, 4 bouquet, 5 parasol, 6 mirror."""
    if kind == 1:
        return (f'<path d="M34 40 Q34 16 50 16 Q66 16 66 40" fill="none" {LINE} stroke-width="4"/>'
                + shape("M20 40 L80 40 L86 88 L14 88 Z", PINK) + circle(50, 56, 6, GOLD))
    if kind == 2:
        return (shape("M50 86 L10 40 Q50 6 90 40 Z", LILAC)
                + "".join(f'<path d="M50 86 L{x} {y}" fill="none" {LINE} stroke-width="2"/>'
                          for x, y in ((24, 26), (38, 18), (50, 16), (62, 18), (76, 26)))
                + circle(50, 86, 5, GOLD))
    if kind == 3:
        return (f'<path d="M32 92 L58 40" fill="none" {LINE} stroke-width="8"/>'
                f'<path d="M32 92 L58 40" fill="none" stroke="{GOLD}" stroke-width="4" stroke-linecap="round"/>'
                + shape("M62 12 L68 28 L86 29 L72 40 L77 57 L62 47 L47 57 L52 40 L38 29 L56 28 Z", SUN))
    if kind == 4:
        return (shape("M40 92 L50 56 L60 92 Z", GRASS)
                + circle(36, 40, 12, PINK) + circle(64, 40, 12, ROOF) + circle(50, 24, 12, LILAC)
                + circle(50, 48, 10, SUN) + shape("M36 80 Q50 72 64 80 L62 88 Q50 82 38 88 Z", PINK_LIGHT, 2))
    if kind == 5:
        return (shape("M8 50 Q50 0 92 50 Q78 42 64 50 Q50 42 36 50 Q22 42 8 50 Z", MINT)
                + f'<path d="M50 26 L50 84 Q50 94 40 92" fill="none" {LINE} stroke-width="4"/>')
    return (circle(50, 38, 28, METAL) + circle(50, 38, 20, SKY, 2)
            + shape("M44 64 L56 64 L58 94 L42 94 Z", GOLD)
            + f'<path d="M40 30 L48 22" fill="none" stroke="{CLOUD}" stroke-width="4" stroke-linecap="round"/>')


def placed(body, w, h, size=100):
    """A 100 x 100 symbol centred in a w x h picture, scaled to fit."""
    s = min(w, h) / size * 0.92
    x, y = (w - size * s) / 2, (h - size * s) / 2
    return f'<g transform="translate({x:.1f} {y:.1f}) scale({s:.3f})">{body}</g>'


# ---- the tables: one row a list item, drawn both as its icon and as what the princess wears ----
#
# Item n of a list (n from 1, after the wear-nothing cross where a list has one) dresses her in
# skin "pifu" + (n + 1); skin "pifu1" is how she comes in. So row 0 of each table is skin 1 and
# row n both icon n and skin n + 1.

# (colour, style): 0 long, 1 bob, 2 ponytail, 3 buns
HAIRS = [(HAIR, 0), (HAIR, 1), (HAIR_BROWN, 0), ("#f4a460", 2), ("#5b3a29", 3), ("#ff9ec7", 0), (LILAC, 1),
         ("#ffe08a", 3), ("#e06b3c", 2), ("#3b2b3f", 1), (SKY_TOP, 0), (MINT, 3), (HAIR, 2)]
# (colour, drop): 0 round, 1 heart, 2 star, 3 diamond; row 0 wears none
# (neighbouring items differ in colour, so a child sees each pick change her)
EARRINGS = [None] + [(c, d) for d in range(4) for c in (PINK, MINT, LILAC)]
NECKLACES = [None] + [(c, d) for d in range(4) for c in (ROOF, SKY_TOP, PINK)]
# (colour, trim, style): 0 plain, 1 puffed sleeves, 2 a frill at the hem
DRESSES = [(PINK, PINK_LIGHT, 1), (PINK_LIGHT, PINK_DEEP, 0), (LILAC, CLOUD, 1), (MINT, CLOUD, 2),
           (SKY_TOP, LILAC, 0), (ROOF, SUN, 1), (PINK, PINK_LIGHT, 2), (SUN, PINK, 0), (PINK_DEEP, PINK_LIGHT, 1),
           (CLOUD, SKY_TOP, 2), (GRASS, SUN, 1), (LILAC, PINK_LIGHT, 2), (MINT, SUN, 0)]
# (colour, bow colour or None)
SHOES = [(PINK_DEEP, None), (PINK, None), (ROOF, SUN), (LILAC, None), (SKY_TOP, CLOUD), (MINT, None),
         ("#ffb36b", PINK), (PINK_LIGHT, PINK_DEEP), (PINK_DEEP, SUN), (SUN, LILAC), (METAL, SKY_TOP), (PINK, SUN), (LILAC, CLOUD)]
# the thing held (handheld()'s kinds); row 0 holds nothing
HELD = [None, 1, 2, 3, 4, 5, 6] + [None] * 6
SKINS = 13
for table, items in ((HAIRS, 12), (EARRINGS, 12), (NECKLACES, 12), (DRESSES, 10), (SHOES, 10), (HELD, 6)):
    assert len(table) == SKINS and all(table[1:items + 1]), "every list item needs its look"

BUTTONS = [head(HAIR, 0), earring(PINK, 3), dress(PINK, PINK_LIGHT, 1), shoe(ROOF, SUN), handheld(1)]


# ---- what she wears: the parts of the wardrobe princess, one picture per slot and skin ----

def fitted(body, w, h, size=100):
    """A 100 x 100 symbol scaled to fill a w x h picture (no margin: the slot is its size)."""
    s = min(w, h) / size
    x, y = (w - size * s) / 2, (h - size * s) / 2
    return f'<g transform="translate({x:.1f} {y:.1f}) scale({s:.3f})">{body}</g>'


def back_hair(w, h, colour, style):
    """The hair behind her face: long to below the shoulders, a bob, a ponytail or two buns."""
    top = (f'M{w * 0.1:.1f},{h * 0.45:.1f} C{w * 0.08:.1f},{h * 0.02:.1f} {w * 0.92:.1f},{h * 0.02:.1f} '
           f'{w * 0.9:.1f},{h * 0.45:.1f}')
    if style == 0:
        d = top + f' L{w * 0.97:.1f},{h * 0.97:.1f} Q{w / 2:.1f},{h:.1f} {w * 0.03:.1f},{h * 0.97:.1f} Z'
    else:
        d = top + f' L{w * 0.92:.1f},{h * 0.62:.1f} Q{w / 2:.1f},{h * 0.7:.1f} {w * 0.08:.1f},{h * 0.62:.1f} Z'
    out = shape(d, colour, 4)
    if style == 2:
        out = shape(f'M{w * 0.8:.1f},{h * 0.3:.1f} Q{w:.1f},{h * 0.45:.1f} {w * 0.9:.1f},{h * 0.92:.1f} '
                    f'Q{w * 0.78:.1f},{h * 0.7:.1f} {w * 0.74:.1f},{h * 0.45:.1f} Z', colour) + out
    if style == 3:
        out = circle(w * 0.16, h * 0.14, w * 0.13, colour) + circle(w * 0.84, h * 0.14, w * 0.13, colour) + out
    return out


def front_hair(w, h, colour):
    """The fringe: a cap over the top of her head, notched over her forehead."""
    return (shape(f'M{w * 0.06:.1f},{h * 0.95:.1f} C0,{h * 0.1:.1f} {w},{h * 0.1:.1f} {w * 0.94:.1f},{h * 0.95:.1f} '
                  f'C{w * 0.8:.1f},{h * 0.55:.1f} {w * 0.62:.1f},{h * 0.45:.1f} {w / 2:.1f},{h * 0.6:.1f} '
                  f'C{w * 0.38:.1f},{h * 0.45:.1f} {w * 0.2:.1f},{h * 0.55:.1f} {w * 0.06:.1f},{h * 0.95:.1f} Z', colour, 4)
            + f'<path d="M{w * 0.35:.1f},{h * 0.3:.1f} Q{w * 0.4:.1f},{h * 0.45:.1f} {w * 0.36:.1f},{h * 0.55:.1f} '
              f'M{w * 0.65:.1f},{h * 0.3:.1f} Q{w * 0.6:.1f},{h * 0.45:.1f} {w * 0.64:.1f},{h * 0.55:.1f}" fill="none" '
              f'stroke="{OUT}" stroke-opacity="0.35" stroke-width="2" stroke-linecap="round"/>')


def bodice(w, h, colour, trim, style):
    out = (shape(f'M{w * 0.2:.1f},4 L{w * 0.8:.1f},4 L{w * 0.92:.1f},{h - 4} L{w * 0.08:.1f},{h - 4} Z', colour, 4)
           + shape(f'M{w * 0.36:.1f},4 Q{w / 2:.1f},{h * 0.26:.1f} {w * 0.64:.1f},4', SKIN)
           + shape(f'M{w * 0.08:.1f},{h * 0.76:.1f} L{w * 0.92:.1f},{h * 0.76:.1f} L{w * 0.93:.1f},{h - 3} '
                   f'L{w * 0.07:.1f},{h - 3} Z', trim, 2))
    return out + circle(w / 2, h * 0.87, 5, GOLD, 2)


def skirt(w, h, colour, trim, style):
    out = shape(f'M{w * 0.22:.1f},3 L{w * 0.78:.1f},3 Q{w * 0.9:.1f},{h * 0.5:.1f} {w - 4},{h - 10} '
                f'Q{w / 2:.1f},{h + 2} 4,{h - 10} Q{w * 0.1:.1f},{h * 0.5:.1f} {w * 0.22:.1f},3 Z', colour, 4)
    if style == 2:
        out += shape(f'M6,{h - 22} ' + ' '.join(f'Q{w * (i + 0.5) / 6:.1f},{h - 2} {w * (i + 1) / 6:.1f},{h - 22}'
                                                for i in range(6))
                     + f' L{w - 4},{h - 10} Q{w / 2:.1f},{h + 2} 4,{h - 10} Z', trim, 2)
    else:
        out += (f'<path d="M14,{h - 18} Q{w * 0.3:.1f},{h - 4} {w / 2:.1f},{h - 14} Q{w * 0.7:.1f},{h - 4} {w - 14},{h - 18}" '
                f'fill="none" stroke="{trim}" stroke-width="5" stroke-linecap="round"/>')
    return out


def sleeve(w, h, colour, trim, style):
    """An arm hanging from a sleeve; its end meets the hand drawn on it."""
    arm = f'<rect x="{w * 0.22:.1f}" y="{h * 0.2:.1f}" width="{w * 0.56:.1f}" height="{h * 0.79:.1f}" rx="{w * 0.28:.1f}" fill="{SKIN}" {st(3)}/>'
    ry = h * (0.2 if style == 1 else 0.14)
    return arm + f'<ellipse cx="{w / 2}" cy="{ry + 2:.1f}" rx="{w / 2 - 2}" ry="{ry:.1f}" fill="{colour if style != 2 else trim}" {st(3)}/>'


def bow(w, h, colour, trim, style):
    return (shape(f'M{w / 2},{h / 2} L3,3 L3,{h - 3} Z M{w / 2},{h / 2} L{w - 3},3 L{w - 3},{h - 3} Z', trim, 2)
            + circle(w / 2, h / 2, h * 0.2, GOLD, 2))


def hand(w, h):
    """A hand as wide as the arm it ends: filled to its top edge, outlined only round the bottom,
    so no line cuts it off at the wrist."""
    x0, x1 = w * 0.2, w * 0.8
    return (f'<path d="M{x0:.1f},0 L{x0:.1f},{h * 0.45:.1f} Q{x0:.1f},{h - 3} {w / 2},{h - 3} Q{x1:.1f},{h - 3} {x1:.1f},{h * 0.45:.1f} '
            f'L{x1:.1f},0 Z" fill="{SKIN}"/>'
            f'<path d="M{x0:.1f},0 L{x0:.1f},{h * 0.45:.1f} Q{x0:.1f},{h - 3} {w / 2},{h - 3} Q{x1:.1f},{h - 3} {x1:.1f},{h * 0.45:.1f} '
            f'L{x1:.1f},0" fill="none" {st(3)}/>')


def worn_shoe(w, h, colour, bow_colour):
    """A shoe seen from the front, its toe rounded; a bow on top if the item has one."""
    out = (f'<ellipse cx="{w / 2}" cy="{h * 0.58:.1f}" rx="{w / 2 - 2}" ry="{h * 0.4:.1f}" fill="{colour}" {st(3)}/>'
           f'<path d="M{w * 0.28:.1f},{h * 0.42:.1f} Q{w / 2},{h * 0.2:.1f} {w * 0.72:.1f},{h * 0.42:.1f}" fill="{SKIN}" {st(2)}/>')
    if bow_colour:
        out += shape(f'M{w / 2},{h * 0.36:.1f} L{w * 0.3:.1f},{h * 0.2:.1f} L{w * 0.3:.1f},{h * 0.52:.1f} Z '
                     f'M{w / 2},{h * 0.36:.1f} L{w * 0.7:.1f},{h * 0.2:.1f} L{w * 0.7:.1f},{h * 0.52:.1f} Z', bow_colour, 2)
    return out


def both_earrings(w, h, look):
    """One picture for the pair: a drop hanging under each ear, nothing between them."""
    size = min(h, w * 0.3)
    return "".join(f'<g transform="translate({x - size / 2:.1f} 0)">{fitted(earring(*look), size, size)}</g>'
                   for x in (size / 2, w - size / 2))


def legs_on_rug(w, h):
    """Her legs (the top 112 points, 70 wide, in the middle) standing on the round rug of the
    bottom 50: the rug is hers so that it stays under her feet at every window shape."""
    rug_y, rug_h = h - 51, 50
    cx, top = w / 2, 0
    return (f'<ellipse cx="{cx}" cy="{rug_y + rug_h / 2}" rx="{w / 2 - 3}" ry="{rug_h / 2 - 3}" fill="{PINK_LIGHT}" {st(4)}/>'
            f'<ellipse cx="{cx}" cy="{rug_y + rug_h / 2 + 2}" rx="{w * 0.36:.1f}" ry="{rug_h * 0.26:.1f}" fill="none" '
            f'stroke="{CLOUD}" stroke-width="4" opacity="0.7"/>'
            + "".join(f'<rect x="{cx + dx - 10.5:.1f}" y="{top + 2}" width="21" height="108" rx="10" fill="{SKIN}" {st(3)}/>'
                      for dx in (-16, 16)))


DRESS_PARTS = {"chushidress_1": bodice, "chushidress_2": skirt, "chushidress_3": sleeve, "chushidress_4": sleeve,
               "dress4_5": bow, "dress4_6": bow}


def wardrobe_part(slot, skin, w, h):
    """The drawing of one slot of the wardrobe princess in one skin ("" draws nothing), or None
    for a slot that is not hers to say."""
    row = skin - 1
    if slot == "tui_dressup":
        return legs_on_rug(w, h)
    if slot == "_chushihair_dressup":
        return back_hair(w, h, *HAIRS[row])
    if slot == "chushihair_dressup":
        return front_hair(w, h, HAIRS[row][0])
    if slot == "earring1_dressup":
        return both_earrings(w, h, EARRINGS[row]) if EARRINGS[row] else ""
    if slot == "necklace1_dressup":
        return fitted(necklace(*NECKLACES[row]), w, h) if NECKLACES[row] else ""
    if slot in DRESS_PARTS:
        return DRESS_PARTS[slot](w, h, *DRESSES[row])
    if slot in ("youshou2", "zuoshou"):
        return hand(w, h)
    if slot in ("shoes1_1", "shoes1_2"):
        return worn_shoe(w, h, *SHOES[row])
    if slot in ("shoes9_1", "shoes9_2", "shouchi3", "shouchi5"):
        return ""  # she has one pair of feet and holds one thing, in her right hand
    if slot == "shouchi1":
        return fitted(handheld(HELD[row]), w, h) if HELD[row] else ""
    return None


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for i in range(1, 13):
        svg(f"list_hair{i}_dressup.png", 120, 120, placed(head(*HAIRS[i]), 120, 120))
        svg(f"list_earring{i}_dressup.png", 100, 110, placed(earring(*EARRINGS[i]), 100, 110))
        svg(f"list_necklace{i}_dressup.png", 130, 100, placed(necklace(*NECKLACES[i]), 130, 100))
    for i in range(1, 11):
        svg(f"list_dress{i}.png", 120, 140, placed(dress(*DRESSES[i]), 120, 140))
        svg(f"list_shoes{i}.png", 130, 90, placed(shoe(*SHOES[i]), 130, 90))
    for i in range(1, 7):
        svg(f"list_shouchi{i}.png", 110, 120, placed(handheld(HELD[i]), 110, 120))
    # The lists' wear-nothing item (the makeup room's too): a cross, so it reads as "take it off".
    svg("x.png", 100, 100, circle(50, 50, 44, ROOF)
        + f'<path d="M33 33 L67 67 M67 33 L33 67" fill="none" stroke="{CLOUD}" stroke-width="10" stroke-linecap="round"/>')
    for k, symbol in enumerate(BUTTONS, 1):
        svg(f"button{k}_dressup.png", 90, 90, circle(45, 45, 42, PINK_LIGHT) + placed(symbol, 90, 90, 130))
        svg(f"_button{k}_dressup.png", 110, 96,
            shape("M4 10 Q4 4 10 4 L88 4 Q106 4 106 48 Q106 92 88 92 L10 92 Q4 92 4 86 Z", PINK)
            + placed(symbol, 110, 96, 125))
    svg("1houceng_dressup.png", 230, 440,
        shape("M12 4 L218 4 Q226 4 226 12 L226 428 Q226 436 218 436 L12 436 Q4 436 4 428 L4 12 Q4 4 12 4 Z", WOOD, 4)
        + f'<rect x="16" y="16" width="198" height="408" rx="8" fill="{PAPER}" {LINE} stroke-width="2"/>')
    svg("5jiantou_dressup.png", 36, 90,
        shape("M6 6 L24 6 Q32 6 32 14 L32 76 Q32 84 24 84 L6 84 Z", GOLD)
        + f'<path d="M12 30 L24 45 L12 60" fill="none" {LINE} stroke-width="4"/>')


if __name__ == "__main__":
    main()
