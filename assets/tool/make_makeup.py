#!/usr/bin/env python3
"""Writes the makeup table's placeholder assets: its layouts (assets/src/makeup/*.csb), its flat
drawings (assets/src/makeup/*.svg, in the pack's palette and line weights, docs/assets.md) and the
manifest of what stays a flat shape, the seven blank paint layers (assets/pictures-makeup.txt).
Run from the repository root after changing the tables."""
import glob
import json
import os

from art import (CHEEK, CLOUD, EYE, GOLD, HAIR, HAIR_BROWN, HAIR_SHADE, LILAC, LIPS, METAL, MINT, OUT, PAPER,
                 PINK, PINK_DEEP, PINK_LIGHT, SKIN, SKIN_SHADE, SKY, SUN, WOOD, WOOD_LIGHT, st, svg as art_svg)

SRC = "assets/src/makeup"

# Colours of the things a brush puts on, by brush number.
LINERS = [EYE, "#5b3a29", "#2f5d8a", "#7b4fb3"]
BROWS = [HAIR_BROWN, "#5b3a29", HAIR_SHADE, EYE]  # by the brush's place in its group of four
LASHES = [EYE, "#3b2b3f", "#5a3a8a", "#2f5d8a"]
SHADOWS = [LILAC, SKY, MINT, PINK_LIGHT, "#ffb36b", "#d7b8ff", "#9be7ff", SUN]
BLUSHES = [CHEEK, "#ff8fab", "#ffb3c1", "#f47a7a", PINK, "#ff7aa8", "#ffa6c9", "#f9a8a8", "#e88fb0"]
LIPSTICKS = [LIPS, PINK_DEEP, "#f47a7a", "#ff7aa8", "#c2185b", PINK, "#d6336c", "#ff6f91", "#b5179e", "#e0115f"]
# Foundations a child can tell from bare skin (SKIN) and from each other: rosy, warm, tan, light.
TONES = ["#ffc9bd", "#f6c9a4", "#e8b48e", "#fff5ee"]
IRISES = ["#6fa8dc", "#8fdcc8", "#9a6447", "#7ad9b0", "#c3a3f0", "#4a3357", "#5b9bd5", "#62b660", "#b57edc",
          "#e0a53c", "#2f5d8a", "#ff8fbe"]
# The skeletons' skins: hair colour and jewel colour of skin "pifu" + k.
HAIR_SKINS = {1: "#f7c65a", 2: "#9a6447", 3: "#f4a460", 4: "#5b3a29", 5: "#ff9ec7", 6: "#c9a0ff", 7: "#ffe08a",
              8: "#e06b3c", 9: "#3b2b3f", 10: "#ffd1a1", 11: "#8fd0ff", 12: "#a7e3a0", 13: "#f7c65a"}
JEWEL = {1: "#ff8fbe", 2: "#c3a3f0", 3: "#8fdcc8", 4: "#9bd6ff", 5: "#ffd84f", 6: "#f47a7a", 7: "#e25e9c",
         8: "#ffb36b", 9: "#9be7ff", 10: "#d7b8ff", 11: "#ff7aa8", 12: "#7ad9b0", 13: "#ffc7de"}

# The face and its layers, as (name, width, height, x, y) in the face's own space (y up). The
# eyes' centres sit 35 points either side of the middle.
FACE_W, FACE_H = 180, 200
FACE_AT = (384, 712)  # under the hair's fringe, above the necklace
EYE_Y, EYE_DX = 92, 35
LAYERS = [
    ("mianzhuang_kongbai", 180, 200, 90, 100),
    ("blush_kongbai", 160, 40, 90, 52),
    ("eyeshadow_kongbai", 150, 26, 90, 114),
    ("yanxian_kongbai_makeup", 150, 12, 90, 106),
    ("eyelash_kongbai", 160, 16, 90, 114),
    ("eyebrows_kongbai", 150, 16, 90, 134),
    ("mouth_kongbai", 64, 26, 90, 30),
]
LAYER_SIZE = {name: (w, h) for name, w, h, _, _ in LAYERS}


def sprite(name, file, x, y, **more):
    node = {"kind": "sprite", "name": name, "file": file, "position": [x, y]}
    node.update(more)
    return node


def write(name, root, comment):
    with open(os.path.join(SRC, name), "w") as f:
        json.dump({"version": 1, "comment": comment, "root": root}, f, indent=1)
        f.write("\n")


pictures = []  # manifest lines
drawings = {}  # SVG file name -> text


def pic(name, w, h, shape="round", colour=None, alpha=None):
    row = [name, str(w), str(h), shape] + ([colour] if colour else []) + ([str(alpha)] if alpha is not None else [])
    pictures.append(" ".join(row))


def svg(name, w, h, body):
    drawings[name.replace(".png", ".svg")] = art_svg(w, h, body)


def stroke(colour, width):
    return 'fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (colour, width)


def shadow(w, h, rx):
    return '<rect x="0" y="0" width="%d" height="%d" rx="%d" fill="%s" opacity="0.18"/>' % (w, h, rx, OUT)


# ---- the face (makeup.csb "center": the player node) ------------------------------------
face_children = [sprite("mianzhuang_kongbai", "mianzhuang_kongbai.png", 90, 100),
                 sprite("yanbai_makeup", "yanbai_makeup.png", 90, EYE_Y),
                 sprite("meitong", "eye1.png", 90, EYE_Y),
                 sprite("bizi_makeup", "bizi_makeup.png", 90, 68),
                 sprite("chun_makeup", "chun_makeup.png", 90, 30)]
for name, w, h, x, y in LAYERS[1:]:
    face_children.append(sprite(name, name + ".png", x, y))
for k in range(1, 4):
    face_children.append(sprite("mouth%d_makeup" % k, "talk%d_makeup.png" % k, 90, 30, visible=False))
write("makeup.csb", {"name": "makeup", "size": [768, 1024], "children": [
    sprite("face_kongbai", "face_kongbai.png", FACE_AT[0], FACE_AT[1], children=face_children),
    {"name": "earring", "position": [479, 722], "z": 2},
    {"name": "necklace", "position": [384, 622]},
]}, "The makeup table's princess: her face with its seven paint layers (foundation under the eyes, "
    "nose and lips, the others over them), pupils and talking mouths, and the points the earring and "
    "necklace fly to. The skeletons are added by the room, the upper one over the face.")

FACE_PATH = "M90,6 C140,6 174,40 174,92 C174,150 136,194 90,194 C44,194 6,150 6,92 C6,40 40,6 90,6 Z"
svg("face_kongbai.png", FACE_W, FACE_H, '<path d="%s" fill="%s" %s/>' % (FACE_PATH, SKIN, st(4)))
svg("yanbai_makeup.png", 130, 24, "".join(
    '<ellipse cx="%d" cy="12" rx="22" ry="10" fill="%s" %s/>' % (cx, CLOUD, st(2)) for cx in (30, 100)))
for k in range(1, 13):
    svg("eye%d.png" % k, 100, 20, "".join(
        '<circle cx="%d" cy="10" r="8.5" fill="%s" %s/><circle cx="%d" cy="10" r="4" fill="%s"/>'
        '<circle cx="%d" cy="7" r="2" fill="%s"/>' % (cx, IRISES[k - 1], st(2), cx, EYE, cx + 3, CLOUD)
        for cx in (15, 85)))
svg("bizi_makeup.png", 16, 22, '<path d="M9,3 C8,9 4,13 5,17 C7,19 10,19 12,18" %s/>' % stroke(SKIN_SHADE, 3))
svg("chun_makeup.png", 52, 18, '<path d="M4,9 C14,2 22,6 26,7 C30,6 38,2 48,9 C38,16 14,16 4,9 Z" fill="#f3a5a8" %s/>'
    % st(2))
for k in range(1, 4):
    h = 14 + 6 * k
    svg("talk%d_makeup.png" % k, 52, h, '<ellipse cx="26" cy="%g" rx="%g" ry="%g" fill="#b0413e" %s/>'
        '<ellipse cx="26" cy="%g" rx="%g" ry="%g" fill="%s"/>'
        % (h / 2, 14 + 3 * k, h / 2 - 2, st(2), h / 2 + h / 5, 8 + k, h / 6, "#ff9fb2"))
for name, w, h, _, _ in LAYERS:
    pic(name + ".png", w, h, "blank")


# ---- what the brushes put on: each picture the size of the layer it paints ----------------
def eyes_at(w):
    return (w / 2 - EYE_DX, w / 2 + EYE_DX)


for n, colour in enumerate(LINERS, 1):  # a st hugging the top of each eye, flicked outward
    l, r = eyes_at(150)
    svg("yanxian%d_makeup.png" % n, 150, 12,
        '<path d="M%g,8 Q%g,2 %g,6 L%g,3" %s/><path d="M%g,8 Q%g,2 %g,6 L%g,3" %s/>'
        % (l + 22, l, l - 22, l - 28, stroke(colour, 4), r - 22, r, r + 22, r + 28, stroke(colour, 4)))
BROW_SHAPES = [  # one per shape box: soft arch, straight, high arch (left brow; the right mirrors it)
    "M-26,11 Q-6,1 24,7", "M-26,8 L24,7", "M-26,13 Q-10,-3 24,9"]
for g, shape in enumerate(BROW_SHAPES, 1):
    for r in range(1, 5):
        l, rr = eyes_at(150)
        svg("eyebrows%d_%d.png" % (g, r), 150, 16,
            '<path d="%s" transform="translate(%g,0)" %s/><path d="%s" transform="translate(%g,0) scale(-1,1)" %s/>'
            % (shape, l, stroke(BROWS[r - 1], 6 if g != 3 else 4), shape, rr, stroke(BROWS[r - 1], 6 if g != 3 else 4)))
for n, colour in enumerate(LASHES, 1):  # a dark lash st with little lashes above it
    body = ""
    for cx in eyes_at(160):
        body += '<path d="M%g,10 Q%g,5 %g,10" %s/>' % (cx - 24, cx, cx + 24, stroke(colour, 4))
        for dx in (-18, -9, 0, 9, 18):
            body += '<path d="M%g,%g L%g,%g" %s/>' % (cx + dx, 8 - abs(dx) / 9, cx + dx * 1.3, 2, stroke(colour, 2))
    svg("eyelash%d.png" % n, 160, 16, body)
for n, colour in enumerate(SHADOWS, 1):  # the lids above the eyes
    svg("eyeshadow%d.png" % n, 150, 26, "".join(
        '<path d="M%g,20 Q%g,-2 %g,20 Q%g,12 %g,20 Z" fill="%s" opacity="0.85"/>'
        % (cx - 28, cx, cx + 28, cx, cx - 28, colour) for cx in eyes_at(150)))
for n, colour in enumerate(BLUSHES, 1):  # a round cheek each side
    svg("blush%d.png" % n, 160, 40, "".join(
        '<ellipse cx="%d" cy="20" rx="24" ry="16" fill="%s" opacity="0.6"/>' % (cx, colour) for cx in (30, 130)))
for n, colour in enumerate(LIPSTICKS, 1):  # full lips
    svg("mouth%d.png" % n, 64, 26,
        '<path d="M5,13 C15,2 26,6 32,8 C38,6 49,2 59,13 C49,25 15,25 5,13 Z" fill="%s" %s/>'
        '<path d="M9,13 Q32,17 55,13" %s/>' % (colour, st(2), stroke(OUT, 1.5)))
for n, colour in enumerate(TONES, 1):  # an even tone over the whole face
    svg("mianzhuang%d.png" % n, FACE_W, FACE_H, '<path d="%s" fill="%s" transform="translate(9,10) scale(0.9)"/>'
        % (FACE_PATH, colour))


# ---- the tray (makeup_ui1.csb "bottom"): thirteen pages --------------------------------------
X = [120, 240, 360, 480, 600, 710]
Y = 120


def pencil(colour, cap):  # a pencil, its point up
    return ('<rect x="9" y="34" width="18" height="110" rx="4" fill="%s" %s/>'
            '<path d="M9,36 L18,6 L27,36 Z" fill="%s" %s/><path d="M15,16 L18,6 L21,16 Z" fill="%s"/>'
            '<rect x="9" y="128" width="18" height="16" rx="3" fill="%s" %s/>'
            % (colour, st(3), WOOD_LIGHT, st(3), colour, cap, st(3)))


def wand(colour):  # a mascara wand over its tube
    body = '<rect x="10" y="70" width="16" height="76" rx="5" fill="%s" %s/>' % (colour, st(3))
    body += '<rect x="16" y="22" width="4" height="50" fill="%s"/>' % METAL
    body += '<rect x="11" y="4" width="14" height="30" rx="6" fill="%s" %s/>' % (EYE, st(2))
    return body


def flat_brush(colour, width):  # a wooden handle, a metal ferrule and a tip of the colour
    half = width / 2
    return ('<rect x="14" y="60" width="8" height="86" rx="4" fill="%s" %s/>'
            '<rect x="%g" y="40" width="%g" height="24" rx="3" fill="%s" %s/>'
            '<path d="M%g,42 C%g,10 %g,4 18,4 C%g,4 %g,10 %g,42 Z" fill="%s" %s/>'
            % (WOOD, st(3), 18 - half + 3, width - 6, METAL, st(3), 18 - half, 18 - half, 18 - half / 2,
               18 + half / 2, 18 + half, 18 + half, colour, st(3)))


def lipstick(colour):
    return ('<rect x="6" y="74" width="24" height="72" rx="4" fill="%s" %s/>'
            '<rect x="9" y="50" width="18" height="28" rx="2" fill="%s" %s/>'
            '<path d="M10,52 L10,20 L26,8 L26,52 Z" fill="%s" %s/>'
            % (GOLD, st(3), PINK_LIGHT, st(3), colour, st(3)))


TOOL_DRAWINGS = {
    "yanxian_brush": lambda n: pencil(LINERS[n - 1], EYE),
    "eyebrows_brush": lambda n: pencil(BROWS[(n - 1) % 4], WOOD),
    "eyelash_brush": lambda n: wand(LASHES[n - 1]),
    "eyeshadow_brush": lambda n: flat_brush(SHADOWS[n - 1], 18),
    "blush_brush": lambda n: flat_brush(BLUSHES[n - 1], 30),
    "lipstick_brush": lambda n: lipstick(LIPSTICKS[n - 1]),
    "mianzhuang_brush": lambda n: flat_brush(TONES[n - 1], 34),
}


def brush(name, file, x, tag, visible=True):
    more = {} if visible else {"visible": False}
    return [sprite("_" + name, "brush_shadow.png", x + 8, Y - 8, **more),
            sprite(name, file, x, Y, tag=tag, **more)]


def brushes(kind, numbers, xs, first_tag):
    items = []
    for i, (n, x) in enumerate(zip(numbers, xs)):
        file = "%s%d_tool.png" % (kind, n)
        svg(file, 36, 150, TOOL_DRAWINGS[kind](n))
        items += brush("%s%d" % (kind, n), file, x, first_tag + i)
    return items


pages = []
# 1: eyeliner: the pencil case with its pencil, and four eyeliner pencils
pages.append([sprite("yanxian_box1", "box_yanxian.png", X[0], 100, tag=1),
              sprite("eyeliner_pencil1", "eyeliner_pencil1.png", X[0], 175, tag=2)]
             + brushes("yanxian_brush", range(1, 5), X[2:], 3))
# 2: eyebrows: three shape boxes, twelve pencils of which one group of four shows
page2 = [sprite("eyebrows_box%d" % g, "box_brow%d.png" % g, 75, 215 - 70 * g + 70, tag=100 + g) for g in range(1, 4)]
for k in range(1, 13):
    file = "eyebrows_brush%d_tool.png" % k
    svg(file, 36, 150, TOOL_DRAWINGS["eyebrows_brush"](k))
    page2 += brush("eyebrows_brush%d" % k, file, X[1 + (k - 1) % 4] + 40, 10 + k, visible=k <= 4)
pages.append(page2)
# 3: mascara; 4, 5: eyeshadows; 6, 7: blush; 8, 9: lipsticks; 10: foundation
pages.append([sprite("eyelash_box", "box_eyelash.png", X[0], 100, tag=1)] + brushes("eyelash_brush", range(1, 5), X[2:], 2))
pages.append([sprite("eyeshadow_box", "box_eyeshadow.png", X[0], 100, tag=1)]
             + brushes("eyeshadow_brush", range(1, 5), X[2:], 2))
pages.append(brushes("eyeshadow_brush", range(5, 9), X[1:5], 1))
pages.append([sprite("blush_box", "box_blush.png", X[0], 100, tag=1)] + brushes("blush_brush", range(1, 6), X[1:], 2))
pages.append(brushes("blush_brush", range(6, 10), X[1:5], 1))
pages.append(brushes("lipstick_brush", range(1, 6), X[:5], 1))
pages.append(brushes("lipstick_brush", range(6, 11), X[:5], 1))
pages.append([sprite("mianzhuang_box", "box_mianzhuang.png", X[0], 100, tag=1)]
             + brushes("mianzhuang_brush", range(1, 5), X[2:], 2))
# 11-13: the item boxes
pages.append([sprite("_eyebox_makeup", "box_shadow.png", 258, 92), sprite("eyebox_makeup", "box_eye.png", 250, 110),
              sprite("_hairbox_makeup", "box_shadow.png", 528, 92),
              sprite("hairbox_makeup", "box_hair.png", 520, 110)])
pages.append([sprite("_earringbox_makeup", "box_shadow.png", 392, 92),
              sprite("earringbox_makeup", "box_earring.png", 384, 110)])
pages.append([sprite("_necklacebox_makeup", "box_shadow.png", 392, 92),
              sprite("necklacebox_makeup", "box_necklace.png", 384, 110)])
assert len(pages) == 13

write("makeup_ui1.csb", {"name": "bottom", "size": [768, 1024], "children": [
    sprite("tuopan_makeup", "tuopan_makeup.png", 384, 115),
    {"name": "page", "size": [768 * 13, 250], "children": [
        {"name": "page%d" % (i + 1), "position": [768 * i, 0], "children": items}
        for i, items in enumerate(pages)]},
]}, "The makeup tray: thirteen pages of brushes and boxes side by side under \"page\".")

# The dressing table's top, wider than the design screen for wide windows' margins.
svg("tuopan_makeup.png", 768, 230,
    '<rect x="-4" y="14" width="776" height="220" fill="%s" %s/><rect x="-4" y="2" width="776" height="22" rx="8" '
    'fill="%s" %s/><path d="M40,60 L728,60" %s/>' % (WOOD_LIGHT, st(4), WOOD, st(4), stroke("#f1cfa8", 3)))
svg("brush_shadow.png", 36, 150, shadow(36, 150, 12))
svg("box_shadow.png", 150, 130, shadow(150, 130, 28))
svg("box_yanxian.png", 110, 110,
    '<path d="M14,20 L96,20 L88,104 L22,104 Z" fill="%s" %s/><path d="M20,44 L90,44" %s/>'
    % (PINK_LIGHT, st(3), stroke(PINK, 6)))
svg("eyeliner_pencil1.png", 22, 110,
    '<rect x="3" y="30" width="16" height="78" rx="3" fill="%s" %s/><path d="M3,32 L11,4 L19,32 Z" fill="%s" %s/>'
    '<path d="M8,14 L11,4 L14,14 Z" fill="%s"/>' % (EYE, st(3), WOOD_LIGHT, st(3), EYE))
for g, shape in enumerate(BROW_SHAPES, 1):  # a card showing its shape
    svg("box_brow%d.png" % g, 100, 60, '<rect x="3" y="3" width="94" height="54" rx="12" fill="%s" %s/>'
        '<path d="%s" transform="translate(50,18) scale(1.4)" %s/>' % (PAPER, st(3), shape, stroke(HAIR_BROWN, 5)))
svg("box_eyelash.png", 110, 150, '<rect x="6" y="6" width="98" height="138" rx="14" fill="%s" %s/>'
    '<path d="M28,80 Q55,56 82,80" %s/>' % (LILAC, st(4), stroke(EYE, 5)) + "".join(
        '<path d="M%d,%d L%d,52" %s/>' % (x, 74 - abs(x - 55) // 6, x + (x - 55) // 3, stroke(EYE, 3)) for x in (34, 44, 55, 66, 76)))
svg("box_eyeshadow.png", 110, 150, '<rect x="6" y="6" width="98" height="138" rx="14" fill="%s" %s/>' % (PAPER, st(4))
    + "".join('<circle cx="%d" cy="%d" r="17" fill="%s" %s/>' % (34 + 42 * (i % 2), 38 + 38 * (i // 2), c, st(3))
              for i, c in enumerate(SHADOWS[:6])))
svg("box_blush.png", 110, 150, '<circle cx="55" cy="75" r="48" fill="%s" %s/><circle cx="55" cy="75" r="34" fill="%s" %s/>'
    % (GOLD, st(4), CHEEK, st(3)))
svg("box_mianzhuang.png", 110, 150, '<rect x="14" y="38" width="82" height="104" rx="12" fill="%s" %s/>'
    '<rect x="22" y="10" width="66" height="32" rx="8" fill="%s" %s/>' % (TONES[1], st(4), WOOD, st(4)))


def box(symbol, colour):  # an item box with its symbol on the lid
    return ('<rect x="6" y="30" width="138" height="94" rx="16" fill="%s" %s/>'
            '<rect x="2" y="12" width="146" height="30" rx="12" fill="%s" %s/>%s'
            % (colour, st(4), PAPER, st(4), symbol))


svg("box_eye.png", 150, 130, box('<ellipse cx="75" cy="80" rx="40" ry="22" fill="%s" %s/><circle cx="75" cy="80" '
                                 'r="14" fill="%s" %s/>' % (CLOUD, st(3), IRISES[0], st(2)), SKY))
svg("box_hair.png", 150, 130, box('<path d="M40,116 C30,60 50,48 75,48 C100,48 120,60 110,116 L96,116 C100,80 88,70 75,70 '
                                  'C62,70 50,80 54,116 Z" fill="%s" %s/>' % (HAIR, st(3)), PINK_LIGHT))
svg("box_earring.png", 150, 130, box('<circle cx="75" cy="60" r="7" fill="%s" %s/><path d="M75,68 L92,92 L75,114 L58,92 Z" '
                                     'fill="%s" %s/>' % (GOLD, st(3), LILAC, st(3)), MINT))
svg("box_necklace.png", 150, 130, box('<path d="M35,56 Q75,120 115,56" %s/><path d="M75,88 L86,102 L75,116 L64,102 Z" '
                                      'fill="%s" %s/>' % (stroke(CLOUD, 8), SKY, st(3)), LILAC))

# ---- the list panel (makeup_ui2.csb "right_center") -------------------------------------
write("makeup_ui2.csb", {"name": "right_center", "size": [768, 1024], "children": [
    sprite("1houceng_makeup", "1houceng_makeup.png", 668, 520),
    {"name": "quyu_zhuomian2", "position": [578, 270], "size": [180, 500]},
]}, "The sliding list panel: its body and the area the list goes in, in the right half so that "
    "half a width to the right hides it; kept between heights 260 and 780 so that a 4:3 window, "
    "where the panel is scaled by the width, still shows all of it.")
svg("1houceng_makeup.png", 200, 540, '<rect x="4" y="4" width="192" height="532" rx="26" fill="%s" %s/>'
    '<rect x="14" y="14" width="172" height="512" rx="18" fill="%s"/>' % (PINK_LIGHT, st(4), PAPER))

# ---- list icons and the ornaments they put on ---------------------------------------------
# "x.png" (the list's none item) is shared with the wardrobe and comes from its manifest.
ICON_PLATE = '<circle cx="45" cy="45" r="40" fill="%s" %s/>' % (PAPER, st(3))
for k in range(1, 13):
    svg("list_eye%d.png" % k, 90, 90, ICON_PLATE + '<ellipse cx="45" cy="45" rx="30" ry="17" fill="%s" %s/>'
        '<circle cx="45" cy="45" r="12" fill="%s" %s/><circle cx="45" cy="45" r="5" fill="%s"/>'
        '<circle cx="49" cy="41" r="2.5" fill="%s"/>' % (CLOUD, st(3), IRISES[k - 1], st(2), EYE, CLOUD))
    hair = HAIR_SKINS[k + 1]  # hair item i wears skin i + 2
    svg("list_hair%d_makeup.png" % k, 90, 90, ICON_PLATE +
        '<path d="M20,76 C12,34 28,16 45,16 C62,16 78,34 70,76 L58,76 C62,50 56,40 45,40 C34,40 28,50 32,76 Z" '
        'fill="%s" %s/><path d="M45,18 C40,30 34,36 30,42" %s/>' % (hair, st(3), stroke(OUT, 2)))
    jewel = JEWEL[k + 1]  # an ornament item i wears skin i + 1
    svg("list_earring%d_makeup.png" % k, 90, 90, ICON_PLATE + '<circle cx="45" cy="24" r="6" fill="%s" %s/>'
        '<path d="M45,32 L62,52 L45,74 L28,52 Z" fill="%s" %s/>' % (GOLD, st(3), jewel, st(3)))
    svg("list_necklace%d_makeup.png" % k, 90, 90, ICON_PLATE + '<path d="M18,26 Q45,80 72,26" %s/>'
        '<path d="M45,52 L56,64 L45,78 L34,64 Z" fill="%s" %s/>' % (stroke(CLOUD, 6), jewel, st(3)))
    svg("earring%d_makeup.png" % k, 26, 44, '<circle cx="13" cy="8" r="5" fill="%s" %s/>'
        '<path d="M13,15 L23,30 L13,42 L3,30 Z" fill="%s" %s/>' % (GOLD, st(2), jewel, st(2)))
    svg("necklace%d_makeup.png" % k, 110, 50, '<path d="M8,6 Q55,52 102,6" %s/><path d="M55,28 L64,38 L55,48 L46,38 Z" '
        'fill="%s" %s/>' % (stroke(CLOUD, 6), jewel, st(2)))

# ---- write ---------------------------------------------------------------------------------
for old in glob.glob(os.path.join(SRC, "*.svg")):
    if os.path.basename(old) not in drawings:
        os.remove(old)
for name, text in drawings.items():
    with open(os.path.join(SRC, name), "w") as f:
        f.write(text)
with open("assets/pictures-makeup.txt", "w") as f:
    f.write("# The makeup table's blank paint layers (made by tool/make_makeup.py, with the layouts and\n")
    f.write("# drawings in assets/src/makeup/).\n# NAME WIDTH HEIGHT [SHAPE] [#RRGGBB] [ALPHA]\n")
    f.write("\n".join(pictures) + "\n")
