#!/usr/bin/env python3
"""Writes the spa's drawings (assets/src/spa/*.svg) in the pack's palette and line weights.

Blank canvases stay manifest lines (assets/pictures-spa.txt). Run again after changing a
drawing here: python3 assets/tool/draw_spa.py
"""
import functools
import math
import os

from art import (CHEEK, CLOUD, EYE, GOLD, GRASS, GRASS_DEEP, HAIR, HAIR_SHADE, LILAC, LIPS, METAL, MINT, OUT,
                 PAPER, PINK, PINK_DEEP, PINK_LIGHT, ROOF, SKIN, SKY, SUN, WOOD, WOOD_LIGHT, st, write_svg)

MASKS = [SKY, MINT, LILAC, PINK_LIGHT, SUN, GRASS]  # masks 1..6

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "src", "spa")


svg = functools.partial(write_svg, TARGET)  # svg(name, w, h, body) writes a drawing of the spa


def weight(w, h):
    return 4 if max(w, h) > 120 else 3


# ---- the face -------------------------------------------------------------------------------

def face():
    svg("lian_mask.png", 280, 320,
        f'<ellipse cx="140" cy="160" rx="136" ry="156" fill="{SKIN}" {st(4)}/>'
        f'<ellipse cx="62" cy="200" rx="26" ry="16" fill="{CHEEK}" opacity="0.6"/>'
        f'<ellipse cx="218" cy="200" rx="26" ry="16" fill="{CHEEK}" opacity="0.6"/>')
    svg("eye_mask.png", 46, 22,
        f'<ellipse cx="23" cy="11" rx="20" ry="9" fill="{CLOUD}" {st(2)}/>'
        f'<circle cx="23" cy="11" r="7" fill="{EYE}"/><circle cx="26" cy="8" r="2.2" fill="{CLOUD}"/>')
    svg("meimao_mask.png", 56, 14, f'<path d="M4 11 Q24 0 52 8" fill="none" stroke="{HAIR_SHADE}" stroke-width="5" '
        f'stroke-linecap="round"/>')
    svg("nose_mask.png", 24, 34, f'<path d="M12 4 Q6 22 10 28 Q14 31 18 28" fill="none" {st(2)}/>')
    svg("chushimouth_mask.png", 60, 20, f'<path d="M6 6 Q30 20 54 6" fill="none" stroke="{LIPS}" stroke-width="4" '
        f'stroke-linecap="round"/><path d="M6 6 Q30 20 54 6" fill="none" {st(2)} opacity="0.5"/>')
    for name, w, h in (("mouth1_mask.png", 50, 30), ("mouth2_mask.png", 62, 38), ("mouth3_mask.png", 40, 40)):
        svg(name, w, h, f'<ellipse cx="{w/2}" cy="{h/2}" rx="{w/2-3}" ry="{h/2-3}" fill="{LIPS}" {st(3)}/>'
            f'<ellipse cx="{w/2}" cy="{h*0.68}" rx="{w/4}" ry="{h/7}" fill="{ROOF}"/>')


def hair():
    strands = "".join(f'<path d="M{x} 60 Q{x-10} 220 {x+6} 400" fill="none" stroke="{HAIR_SHADE}" stroke-width="2" '
                      f'stroke-linecap="round"/>' for x in (60, 110, 280, 330))
    svg("_hair_back.png", 390, 430,
        f'<path d="M40 420 Q6 220 40 110 Q90 6 195 6 Q300 6 350 110 Q384 220 350 420 Z" fill="{HAIR}" {st(4)}/>'
        + strands)
    scallops = " ".join(f"Q{20 + 40 * i} {88 if i % 2 == 0 else 70} {40 + 40 * i} 72" for i in range(7))
    svg("hair_bangs.png", 300, 90,
        f'<path d="M4 72 Q10 8 150 6 Q290 8 296 72 {scallops.replace("Q20", "Q20", 1)} Z" fill="{HAIR}" {st(3)}/>'
        + "".join(f'<path d="M{x} 20 Q{x+8} 45 {x} 66" fill="none" stroke="{HAIR_SHADE}" stroke-width="2" '
                  f'stroke-linecap="round"/>' for x in (70, 130, 190, 240)))
    svg("hair_knot.png", 54, 54,
        f'<circle cx="27" cy="27" r="24" fill="{HAIR_SHADE}" {st(3)}/>'
        f'<path d="M12 30 Q20 8 34 16 Q48 26 30 38 Q16 44 20 26 Q28 16 38 30" fill="none" {st(2)}/>')
    svg("famo.png", 360, 200,
        f'<rect x="0" y="0" width="360" height="200" rx="60" fill="{PAPER}" opacity="0.92"/>'
        + "".join(f'<path d="M{x} 30 q20 30 0 60 q-20 30 0 60" fill="none" stroke="{PINK_LIGHT}" stroke-width="6" '
                  f'stroke-linecap="round"/>' for x in (60, 140, 220, 300)))


def blemishes():
    svg("shaihei.png", 280, 320, f'<ellipse cx="140" cy="160" rx="134" ry="154" fill="{WOOD}" opacity="0.45"/>')
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="2.6" fill="{WOOD}" opacity="0.8"/>'
                   for x, y in ((14, 10), (26, 18), (38, 9), (48, 20), (22, 24), (174, 10), (186, 20), (198, 9),
                                (208, 19), (194, 24)))
    svg("freckles.png", 220, 28, dots)
    svg("pouch.png", 190, 22,
        f'<path d="M14 4 Q41 24 68 4" fill="none" stroke="{LILAC}" stroke-width="6" stroke-linecap="round" opacity="0.8"/>'
        f'<path d="M122 4 Q149 24 176 4" fill="none" stroke="{LILAC}" stroke-width="6" stroke-linecap="round" opacity="0.8"/>')
    svg("heitou_mask.png", 44, 28, "".join(f'<circle cx="{x}" cy="{y}" r="1.8" fill="{OUT}"/>'
                                           for x, y in ((10, 8), (18, 14), (26, 7), (34, 15), (14, 20), (30, 22), (22, 22))))
    svg("acne_mask.png", 20, 20, f'<circle cx="10" cy="10" r="8" fill="{ROOF}" {st(2)}/>')
    svg("_acne_mask.png", 10, 10, f'<circle cx="5" cy="5" r="3.5" fill="#fff6c8" stroke="{OUT}" stroke-width="1"/>')
    svg("brow_zamei.png", 4, 16, f'<path d="M2 2 L2 14" stroke="{OUT}" stroke-width="3" stroke-linecap="round"/>')


def masks():
    for k, colour in enumerate(MASKS, 1):
        svg(f"mask{k}.png", 280, 320,
            f'<ellipse cx="140" cy="160" rx="132" ry="152" fill="{colour}" opacity="0.85"/>'
            f'<ellipse cx="86" cy="122" rx="28" ry="16" fill="{CLOUD}" opacity="0.5"/>'
            f'<ellipse cx="194" cy="122" rx="28" ry="16" fill="{CLOUD}" opacity="0.5"/>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="{CLOUD}" opacity="0.6"/>'
                      for x, y in ((60, 210), (220, 210), (140, 60), (110, 250), (170, 250))))


# ---- the tools ------------------------------------------------------------------------------

def brush(name, w, h, handle, bristles):
    svg(name, w, h,
        f'<rect x="{w*0.3}" y="{h*0.42}" width="{w*0.4}" height="{h*0.55}" rx="{w*0.2}" fill="{handle}" {st(3)}/>'
        f'<rect x="{w*0.22}" y="{h*0.32}" width="{w*0.56}" height="{h*0.12}" fill="{METAL}" {st(3)}/>'
        f'<path d="M{w*0.22} {h*0.33} Q{w*0.1} {h*0.12} {w*0.5} {h*0.03} Q{w*0.9} {h*0.12} {w*0.78} {h*0.33} Z" '
        f'fill="{bristles}" {st(3)}/>')


def jar(name, w, h, body, cap):
    svg(name, w, h,
        f'<rect x="4" y="{h*0.3}" width="{w-8}" height="{h*0.66}" rx="{w*0.18}" fill="{body}" {st(weight(w, h))}/>'
        f'<rect x="{w*0.16}" y="{h*0.08}" width="{w*0.68}" height="{h*0.24}" rx="6" fill="{cap}" {st(weight(w, h))}/>'
        f'<rect x="{w*0.22}" y="{h*0.52}" width="{w*0.56}" height="{h*0.24}" rx="5" fill="{PAPER}" opacity="0.9"/>')


def patch(name, w, h):
    svg(name, w, h, f'<path d="M4 10 Q{w/2} {h+6} {w-4} 10 Q{w/2} {h*0.55} 4 10 Z" fill="{PINK_LIGHT}" {st(3)}/>'
        f'<circle cx="{w*0.3}" cy="{h*0.55}" r="2" fill="{CLOUD}"/>')


def tweezers(name, w, h, gap):
    left, right = w / 2 - gap, w / 2 + gap
    svg(name, w, h,
        f'<path d="M{w/2-3} 6 L{left} {h-8}" fill="none" stroke="{OUT}" stroke-width="7" stroke-linecap="round"/>'
        f'<path d="M{w/2+3} 6 L{right} {h-8}" fill="none" stroke="{OUT}" stroke-width="7" stroke-linecap="round"/>'
        f'<path d="M{w/2-3} 6 L{left} {h-8}" fill="none" stroke="{METAL}" stroke-width="3" stroke-linecap="round"/>'
        f'<path d="M{w/2+3} 6 L{right} {h-8}" fill="none" stroke="{METAL}" stroke-width="3" stroke-linecap="round"/>')


def tools():
    teeth = "".join(f'<path d="M{14} {60 + 9 * i} L{48} {60 + 9 * i}" {st(2)}/>' for i in range(11))
    svg("comb.png", 56, 170, f'<rect x="4" y="6" width="22" height="158" rx="8" fill="{LILAC}" {st(3)}/>'
        f'<rect x="24" y="54" width="26" height="104" rx="3" fill="{LILAC}" {st(3)}/>' + teeth)
    svg("shuzi_mask.png", 50, 120, f'<rect x="4" y="4" width="18" height="112" rx="7" fill="{LILAC}" {st(3)}/>'
        f'<rect x="20" y="36" width="24" height="76" rx="3" fill="{LILAC}" {st(3)}/>'
        + "".join(f'<path d="M14 {42 + 8 * i} L42 {42 + 8 * i}" {st(2)}/>' for i in range(9)))
    jar("bottle1.png", 80, 130, PINK_LIGHT, PINK)
    svg("tumoshou.png", 90, 120,
        f'<path d="M20 116 L20 60 Q20 44 32 44 L34 20 Q36 10 44 12 Q50 14 50 24 L50 40 L62 40 Q74 42 72 56 '
        f'L70 116 Z" fill="{SKIN}" {st(3)}/><ellipse cx="44" cy="60" rx="26" ry="14" fill="{PAPER}" {st(3)}/>')
    brush("brush1_mask.png", 36, 180, WOOD, CLOUD)
    brush("brush1.png", 36, 180, MINT, "#d8f5ee")
    brush("brush5_mask.png", 40, 170, PINK_DEEP, PINK)
    svg("spone1_mask.png", 110, 70, f'<rect x="4" y="6" width="102" height="58" rx="20" fill="{SUN}" {st(3)}/>'
        + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="{GOLD}"/>' for x, y in ((26, 24), (52, 44), (80, 22), (86, 48), (34, 48))))
    jar("bottle2.png", 90, 120, MINT, PINK_DEEP)
    svg("gaoti.png", 200, 36, f'<rect x="4" y="6" width="192" height="24" rx="8" fill="{WOOD_LIGHT}" {st(3)}/>')
    for k, colour in enumerate(MASKS, 1):
        jar(f"bottle2_{k}.png", 60, 90, colour, GOLD)
    spray = (f'<rect x="{{x}}" y="46" width="{{bw}}" height="{{bh}}" rx="16" fill="{SKY}" {st(3)}/>'
             f'<rect x="{{cx}}" y="20" width="22" height="28" fill="{METAL}" {st(3)}/>'
             f'<path d="M{{cx}} 24 L{{nx}} 24 L{{nx}} 34 L{{cx}} 34" fill="{CLOUD}" {st(3)}/>')
    svg("shower.png", 80, 150, spray.format(x=8, bw=64, bh=98, cx=30, nx=8))
    svg("_shower.png", 90, 140, spray.format(x=16, bw=66, bh=88, cx=38, nx=10))
    for name in ("pouch4_mask.png", "pouch_4_mask.png", "pouch1.png", "pouch2.png"):
        patch(name, 76, 40)
    svg("acne_needle3_mask.png", 16, 170, f'<rect x="4" y="90" width="8" height="76" rx="4" fill="{MINT}" {st(3)}/>'
        f'<path d="M8 6 L8 92" stroke="{OUT}" stroke-width="4" stroke-linecap="round"/>'
        f'<path d="M8 6 L8 92" stroke="{METAL}" stroke-width="2" stroke-linecap="round"/>')
    svg("mianqian3_mask.png", 20, 160, f'<path d="M10 18 L10 142" stroke="{OUT}" stroke-width="5" stroke-linecap="round"/>'
        f'<path d="M10 18 L10 142" stroke="{CLOUD}" stroke-width="3" stroke-linecap="round"/>'
        f'<ellipse cx="10" cy="14" rx="8" ry="11" fill="{CLOUD}" {st(3)}/>'
        f'<ellipse cx="10" cy="146" rx="8" ry="11" fill="{CLOUD}" {st(3)}/>')
    for name, w, h in (("bitie3_mask.png", 90, 50), ("_bitie_mask.png", 64, 36)):
        svg(name, w, h, f'<path d="M4 8 Q{w/2} {h*0.45} {w-4} 8 L{w-4} {h-8} Q{w/2} {h*0.55} 4 {h-8} Z" '
            f'fill="{PAPER}" {st(3)}/><circle cx="{w/2}" cy="{h/2}" r="3" fill="{PINK_LIGHT}"/>')
    for name in ("lemon1_mask.png", "lemon2_mask.png"):
        spokes = "".join(f'<path d="M35 35 L{35 + 24 * math.cos(a):.1f} {35 + 24 * math.sin(a):.1f}" '
                         f'stroke="{GOLD}" stroke-width="2" stroke-linecap="round"/>'
                         for a in (i * math.pi / 4 for i in range(8)))
        svg(name, 70, 70, f'<circle cx="35" cy="35" r="31" fill="{SUN}" {st(3)}/>'
            f'<circle cx="35" cy="35" r="25" fill="#fff3a8"/>' + spokes)
    tweezers("browclipper1.png", 30, 150, 10)
    tweezers("browclipper_1.png", 22, 150, 3)
    svg("baoshi4_mask.png", 80, 80, f'<path d="M40 6 L74 32 L40 74 L6 32 Z" fill="{LILAC}" {st(3)}/>'
        f'<path d="M6 32 L74 32 M40 6 L28 32 L40 74 L52 32 Z" fill="none" {st(2)}/>'
        f'<circle cx="28" cy="22" r="3" fill="{CLOUD}"/>')
    svg("baoshi4_1_mask.png", 100, 40, f'<rect x="4" y="6" width="92" height="28" rx="12" fill="{GOLD}" {st(3)}/>'
        f'<circle cx="50" cy="20" r="6" fill="{SKY}" {st(2)}/>')
    svg("puff5_mask.png", 100, 100, f'<circle cx="50" cy="54" r="42" fill="{PINK_LIGHT}" {st(3)}/>'
        f'<path d="M36 16 Q50 2 64 16 Q50 26 36 16 Z" fill="{PINK_DEEP}" {st(3)}/>')
    svg("photo_mask.png", 110, 90, f'<rect x="6" y="20" width="98" height="64" rx="12" fill="{SKY}" {st(3)}/>'
        f'<rect x="34" y="8" width="34" height="16" rx="5" fill="{METAL}" {st(3)}/>'
        f'<circle cx="55" cy="52" r="20" fill="{CLOUD}" {st(3)}/><circle cx="55" cy="52" r="10" fill="{EYE}"/>')


def rose_and_list():
    svg("huaban_mask.png", 40, 40, f'<path d="M20 36 Q2 22 10 8 Q20 2 20 12 Q20 2 30 8 Q38 22 20 36 Z" fill="{PINK}" {st(3)}/>')
    svg("huaxin_mask.png", 40, 40, f'<circle cx="20" cy="20" r="16" fill="{PINK_DEEP}" {st(3)}/>'
        f'<path d="M12 20 Q20 8 28 18 Q22 30 16 22" fill="none" {st(2)}/>')
    svg("zhiye_mask.png", 60, 28, f'<path d="M4 14 Q30 -4 56 14 Q30 32 4 14 Z" fill="{GRASS}" {st(3)}/>'
        f'<path d="M8 14 L50 14" stroke="{GRASS_DEEP}" stroke-width="2" stroke-linecap="round"/>')
    card = f'<rect x="4" y="4" width="102" height="102" rx="18" fill="{PAPER}" {st(3)}/>'
    svg("jiahao_mask.png", 110, 110, card + f'<path d="M55 30 L55 80 M30 55 L80 55" stroke="{PINK_DEEP}" stroke-width="10" '
        f'stroke-linecap="round"/>')
    for k, colour in enumerate(MASKS, 1):
        svg(f"list_mianmo{k}.png", 110, 110, card +
            f'<ellipse cx="55" cy="57" rx="34" ry="40" fill="{colour}" {st(3)}/>'
            f'<ellipse cx="42" cy="48" rx="8" ry="5" fill="{CLOUD}" opacity="0.7"/>'
            f'<ellipse cx="68" cy="48" rx="8" ry="5" fill="{CLOUD}" opacity="0.7"/>')
    svg("tuopan_mask.png", 768, 250, f'<rect x="0" y="14" width="768" height="236" fill="{WOOD_LIGHT}"/>'
        f'<rect x="0" y="4" width="768" height="22" rx="10" fill="{WOOD}" {st(4)}/>')


if __name__ == "__main__":
    os.makedirs(TARGET, exist_ok=True)
    for step in (face, hair, blemishes, masks, tools, rose_and_list):
        step()
