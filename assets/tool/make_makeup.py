#!/usr/bin/env python3
"""Writes the makeup table's placeholder layouts (assets/src/makeup/*.csb) and its picture
manifest (assets/pictures-makeup.txt). Run from the repository root after changing the tables."""
import json
import os

SRC = "assets/src/makeup"

# Face: the layers a brush paints, as (name, width, height, x, y) in the face's own space.
FACE_W, FACE_H = 180, 200
LAYERS = [
    ("mianzhuang_kongbai", 180, 200, 90, 100),
    ("blush_kongbai", 160, 40, 90, 64),
    ("eyeshadow_kongbai", 150, 26, 90, 140),
    ("yanxian_kongbai_makeup", 150, 12, 90, 124),
    ("eyelash_kongbai", 160, 16, 90, 134),
    ("eyebrows_kongbai", 150, 16, 90, 168),
    ("mouth_kongbai", 64, 26, 90, 36),
]
LAYER_SIZE = {name: (w, h) for name, w, h, _, _ in LAYERS}

# Colour pictures per brush kind: (pattern, layer, numbers, colours cycled).
PINKS = ["#e75480", "#c71585", "#ff6f91", "#d62d5a", "#ff8fab", "#b5179e", "#f15bb5", "#ff4d6d", "#e0115f",
         "#ff85a1"]
EYE_COLOURS = ["#4a2c2a", "#1b1b3a", "#3c6e71", "#6a4c93", "#1d3557", "#5a189a", "#2b9348", "#3a0ca3"]
SHADOWS = ["#9d4edd", "#4ea8de", "#80ed99", "#ffafcc", "#f4a261", "#c77dff", "#48cae4", "#e9c46a"]
SKIN = ["#f6d5c3", "#efc3a4", "#e3b08e", "#fbe2d4"]
BROWS = ["#5c4033", "#3b2a20", "#8b5a2b"]


def sprite(name, file, x, y, **more):
    node = {"kind": "sprite", "name": name, "file": file, "position": [x, y]}
    node.update(more)
    return node


def write(name, root, comment):
    with open(os.path.join(SRC, name), "w") as f:
        json.dump({"version": 1, "comment": comment, "root": root}, f, indent=1)
        f.write("\n")


pictures = []


def pic(name, w, h, shape="round", colour=None, alpha=None):
    row = [name, str(w), str(h), shape]
    if colour:
        row.append(colour)
    if alpha is not None:
        row.append(str(alpha))
    pictures.append(" ".join(row))


# ---- the face (makeup.csb "center": the player node) ------------------------------------
# Foundation lies under the eyes, nose and lips; the other layers over them.
face_children = [sprite("mianzhuang_kongbai", "mianzhuang_kongbai.png", 90, 100)]
face_children.append(sprite("yanbai_makeup", "yanbai_makeup.png", 90, 108))
face_children.append(sprite("meitong", "eye1.png", 90, 108))
face_children.append(sprite("bizi_makeup", "bizi_makeup.png", 90, 88))
face_children.append(sprite("chun_makeup", "chun_makeup.png", 90, 36))
for name, w, h, x, y in LAYERS[1:]:
    face_children.append(sprite(name, name + ".png", x, y))
for k in range(1, 4):
    face_children.append(sprite("mouth%d_makeup" % k, "talk%d_makeup.png" % k, 90, 36, visible=False))
# Drawn above both skeleton layers: the hair frames the face, the face is what gets painted.
face = sprite("face_kongbai", "face_kongbai.png", 384, 752, z=1, children=face_children)
write("makeup.csb", {"name": "makeup", "size": [768, 1024], "children": [
    face,
    {"name": "earring", "position": [479, 722], "z": 2},
    {"name": "necklace", "position": [384, 622]},
]}, "The makeup table's princess: her face with its seven paint layers, pupils and talking mouths, "
    "and the points the earring and necklace fly to. The skeletons are added by the room.")

pic("face_kongbai.png", FACE_W, FACE_H, "round", "#f9dcc8")
pic("yanbai_makeup.png", 130, 24, "round", "#ffffff")
pic("bizi_makeup.png", 16, 22, "round", "#eab69a")
pic("chun_makeup.png", 52, 18, "round", "#e8a0a0")
for k, colour in zip(range(1, 4), ["#b0413e", "#a23b3b", "#c0504d"]):
    pic("talk%d_makeup.png" % k, 52, 14 + 6 * k, "round", colour)
for name, w, h, _, _ in LAYERS:
    pic(name + ".png", w, h, "blank")
for k in range(1, 13):
    pic("eye%d.png" % k, 100, 20, "round", EYE_COLOURS[(k - 1) % len(EYE_COLOURS)])

# ---- colour pictures, each the size of the layer it paints ----------------------------------
def colours(pattern, layer, numbers, palette, alpha=None, shape="round"):
    w, h = LAYER_SIZE[layer]
    for i, n in enumerate(numbers):
        pic(pattern % n, w, h, shape, palette[i % len(palette)], alpha)


colours("yanxian%d_makeup.png", "yanxian_kongbai_makeup", range(1, 5), ["#111111", "#3b1f0e", "#1d3557", "#5a189a"])
for g in range(1, 4):
    w, h = LAYER_SIZE["eyebrows_kongbai"]
    for r in range(1, 5):
        pic("eyebrows%d_%d.png" % (g, r), w, h, ["round", "rect", "round"][g - 1],
            BROWS[(r - 1) % len(BROWS)] if g != 3 else "#2a1a12")
colours("eyelash%d.png", "eyelash_kongbai", range(1, 5), ["#000000", "#2b2d42", "#3c096c", "#023e8a"])
colours("eyeshadow%d.png", "eyeshadow_kongbai", range(1, 9), SHADOWS, 200)
colours("blush%d.png", "blush_kongbai", range(1, 10), PINKS, 150)
colours("mouth%d.png", "mouth_kongbai", range(1, 11), PINKS)
colours("mianzhuang%d.png", "mianzhuang_kongbai", range(1, 5), SKIN)

# ---- the tray (makeup_ui1.csb "bottom"): thirteen pages --------------------------------------
X = [120, 240, 360, 480, 600, 710]
Y = 120


def brush(name, file, x, tag, visible=True):
    more = {} if visible else {"visible": False}
    return [sprite("_" + name, "brush_shadow.png", x + 8, Y - 8, **more),
            sprite(name, file, x, Y, tag=tag, **more)]


def brushes(kind, numbers, xs, first_tag, palette):
    items = []
    for i, (n, x) in enumerate(zip(numbers, xs)):
        file = "%s%d_tool.png" % (kind, n)
        pic(file, 36, 150, "rect", palette[i % len(palette)])
        items += brush("%s%d" % (kind, n), file, x, first_tag + i)
    return items


pages = []
# 1: eyeliner: the pencil case with its pencil, and four eyeliner brushes
pages.append([sprite("yanxian_box1", "box_yanxian.png", X[0], 100, tag=1),
              sprite("eyeliner_pencil1", "eyeliner_pencil1.png", X[0], 175, tag=2)]
             + brushes("yanxian_brush", range(1, 5), X[2:], 3, ["#111111", "#3b1f0e", "#1d3557", "#5a189a"]))
# 2: eyebrows: three shape boxes, twelve brushes of which one group of four shows
page2 = [sprite("eyebrows_box%d" % g, "box_brow%d.png" % g, 75, 215 - 70 * g + 70, tag=100 + g) for g in range(1, 4)]
for k in range(1, 13):
    file = "eyebrows_brush%d_tool.png" % k
    pic(file, 36, 150, "rect", BROWS[(k - 1) % 3])
    page2 += brush("eyebrows_brush%d" % k, file, X[1 + (k - 1) % 4] + 40, 10 + k, visible=k <= 4)
pages.append(page2)
# 3: eyelashes; 4, 5: eyeshadows; 6, 7: blush; 8, 9: lipsticks; 10: foundation
pages.append([sprite("eyelash_box", "box_eyelash.png", X[0], 100, tag=1)]
             + brushes("eyelash_brush", range(1, 5), X[2:], 2, ["#000000", "#2b2d42", "#3c096c", "#023e8a"]))
pages.append([sprite("eyeshadow_box", "box_eyeshadow.png", X[0], 100, tag=1)]
             + brushes("eyeshadow_brush", range(1, 5), X[2:], 2, SHADOWS))
pages.append(brushes("eyeshadow_brush", range(5, 9), X[1:5], 1, SHADOWS[4:]))
pages.append([sprite("blush_box", "box_blush.png", X[0], 100, tag=1)]
             + brushes("blush_brush", range(1, 6), X[1:], 2, PINKS))
pages.append(brushes("blush_brush", range(6, 10), X[1:5], 1, PINKS[5:]))
pages.append(brushes("lipstick_brush", range(1, 6), X[:5], 1, PINKS))
pages.append(brushes("lipstick_brush", range(6, 11), X[:5], 1, PINKS[5:]))
pages.append([sprite("mianzhuang_box", "box_mianzhuang.png", X[0], 100, tag=1)]
             + brushes("mianzhuang_brush", range(1, 5), X[2:], 2, SKIN))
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

pic("tuopan_makeup.png", 768, 230, "rect", "#f3d9e6")
pic("brush_shadow.png", 36, 150, "round", "#000000", 50)
pic("box_shadow.png", 150, 130, "round", "#000000", 50)
pic("box_yanxian.png", 110, 110, "rect", "#8d99ae")
pic("eyeliner_pencil1.png", 22, 110, "rect", "#222222")
for g in range(1, 4):
    pic("box_brow%d.png" % g, 100, 60, ["round", "rect", "circle"][g - 1], "#d4a373")
for name, colour in [("eyelash", "#6d597a"), ("eyeshadow", "#b8c0ff"), ("blush", "#ffc8dd"),
                     ("mianzhuang", "#f1dca7")]:
    pic("box_%s.png" % name, 110, 150, "rect", colour)
for name, colour in [("eye", "#90e0ef"), ("hair", "#ffd166"), ("earring", "#caffbf"), ("necklace", "#ffc6ff")]:
    pic("box_%s.png" % name, 150, 130, "round", colour)

# ---- the list panel (makeup_ui2.csb "right_center") -------------------------------------
write("makeup_ui2.csb", {"name": "right_center", "size": [768, 1024], "children": [
    sprite("1houceng_makeup", "1houceng_makeup.png", 668, 520),
    {"name": "quyu_zhuomian2", "position": [578, 270], "size": [180, 500]},
]}, "The sliding list panel: its body and the area the list goes in, in the right half so that "
    "half a width to the right hides it; kept between heights 260 and 780 so that a 4:3 window, "
    "where the panel is scaled by the width, still shows all of it.")
pic("1houceng_makeup.png", 200, 540, "round", "#fff0f6")

# ---- list icons and the ornaments they put on ---------------------------------------------
# "x.png" (the list's none item) is shared with the wardrobe and comes from its manifest.
for k in range(1, 13):
    pic("list_eye%d.png" % k, 90, 90, "circle", EYE_COLOURS[(k - 1) % len(EYE_COLOURS)])
    pic("list_hair%d_makeup.png" % k, 90, 90, "round")
    pic("list_earring%d_makeup.png" % k, 90, 90, "circle")
    pic("list_necklace%d_makeup.png" % k, 90, 90, "frame")
    pic("earring%d_makeup.png" % k, 26, 44, "round")
    pic("necklace%d_makeup.png" % k, 110, 50, "frame")

with open("assets/pictures-makeup.txt", "w") as f:
    f.write("# The makeup table (made by tool/make_makeup.py, with the layouts in assets/src/makeup/).\n")
    f.write("# NAME WIDTH HEIGHT [SHAPE] [#RRGGBB] [ALPHA]\n")
    f.write("\n".join(pictures) + "\n")
