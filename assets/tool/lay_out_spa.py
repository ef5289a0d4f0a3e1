#!/usr/bin/env python3
"""Writes the spa's three layouts (assets/src/spa/mask.csb, mask_ui1.csb, mask_ui2.csb).

Run from the repository root after changing a position here: python3 assets/tool/lay_out_spa.py
"""
import json, math
def sp(name, file, x, y, **kw):
    n = {"kind": "sprite", "name": name, "file": file, "position": [x, y]}
    n.update(kw); return n
def nd(name, x, y, children=None, **kw):
    n = {"name": name, "position": [x, y]}
    n.update(kw)
    if children: n["children"] = children
    return n
def write(path, root):
    json.dump({"version": 1, "root": root}, open(path, "w"), indent=1)

FACE = (384, 690)
acne_at = [(300, 640), (468, 640), (322, 596), (446, 596), (286, 690), (482, 690)]
spots = [nd("acne%d" % (i + 1), x, y, [sp("acne", "acne_mask.png", 0, 0), sp("_acne", "_acne_mask.png", 0, 1)])
         for i, (x, y) in enumerate(acne_at)]
def brows(x):
    return [sp("brow%d_zamei" % (i + 1), "brow_zamei.png", x + (i - 2.5) * 9, 786 + (i % 2) * 5, rotation=-20 + 8 * i)
            for i in range(6)]
lianbuzawu = nd("lianbuzawu", 0, 0, [
    sp("shaihei", "shaihei.png", *FACE, opacity=255),
    sp("freckles", "freckles.png", 384, 680),
    sp("pouch", "pouch.png", 384, 714),
    sp("heitou_mask", "heitou_mask.png", 384, 652),
    nd("acne", 0, 0, spots),
    nd("brow", 0, 0, brows(330)),
    nd("brow_Copy", 0, 0, brows(438)),
    sp("pouch4_mask", "pouch1.png", 330, 714, visible=False),
    sp("pouch_4_mask", "pouch2.png", 438, 714, visible=False),
    sp("_bitie_mask", "_bitie_mask.png", 384, 652, visible=False),
    sp("mianmo_kongbai", "mianmo_kongbai.png", *FACE),
])
content = {"name": "mask", "size": [768, 1024], "children": [
    nd("_hair", 0, 0, z=-2, children=[sp("_hair_back", "_hair_back.png", 384, 740),
                       sp("_hair_knot1", "hair_knot.png", 214, 760), sp("_hair_knot2", "hair_knot.png", 554, 760),
                       sp("_hair_knot3", "hair_knot.png", 224, 600)]),
    nd("shenti", 0, -90, z=-1),
    sp("_lian_mask", "lian_mask.png", *FACE),
    sp("_eye_l", "eye_mask.png", 330, 742), sp("_eye_r", "eye_mask.png", 438, 742),
    sp("_nose", "nose_mask.png", 384, 660),
    sp("_meimao_l", "meimao_mask.png", 330, 784), sp("_meimao_r", "meimao_mask.png", 438, 784, flipX=True),
    lianbuzawu,
    sp("mianmo_kongbai", "mianmo_kongbai_baoshi.png", *FACE),
    nd("mouth", 384, 596, [sp("chushimouth_mask", "chushimouth_mask.png", 0, 0),
                           sp("mouth1_mask", "mouth1_mask.png", 0, 0, visible=False),
                           sp("mouth2_mask", "mouth2_mask.png", 0, 0, visible=False),
                           sp("mouth3_mask", "mouth3_mask.png", 0, 0, visible=False)]),
    nd("hair", 0, 0, [sp("hair_bangs", "hair_bangs.png", 384, 856),
                      sp("hair_knot4", "hair_knot.png", 300, 880), sp("hair_knot5", "hair_knot.png", 470, 880),
                      sp("hair_knot6", "hair_knot.png", 384, 912)]),
    sp("famo_kongbai", "famo_kongbai.png", 384, 830),
    nd("face_mask", 254, 540, size=[260, 300]),
    nd("zawu", 0, 0, [sp("mianmo_kongbai", "mianmo_kongbai.png", *FACE, visible=False)]),
]}
write("assets/src/spa/mask.csb", content)

def page(k, items):
    return nd("page%d" % k, 768 * (k - 1), 0, items)
shelf = sp("gaoti", "gaoti.png", 470, 40, children=[sp("bottle2_%d" % k, "bottle2_%d.png" % k, 100, 70, visible=False) for k in range(1, 7)])
pages = nd("page", 0, 0, [
    page(1, [sp("comb", "comb.png", 120, 120), sp("bottle1", "bottle1.png", 300, 110),
             sp("brush1_mask", "brush1_mask.png", 470, 120), sp("spone1_mask", "spone1_mask.png", 640, 100)]),
    page(2, [sp("bottle2", "bottle2.png", 130, 100), sp("brush1", "brush1.png", 260, 120), shelf,
             sp("shower", "shower.png", 670, 120)]),
    page(3, [sp("pouch4_mask", "pouch4_mask.png", 100, 110), sp("pouch_4_mask", "pouch_4_mask.png", 220, 110),
             sp("acne_needle3_mask", "acne_needle3_mask.png", 360, 120),
             sp("mianqian3_mask", "mianqian3_mask.png", 470, 120), sp("bitie3_mask", "bitie3_mask.png", 630, 110)]),
    page(4, [sp("lemon1_mask", "lemon1_mask.png", 100, 110), sp("lemon2_mask", "lemon2_mask.png", 220, 110),
             sp("browclipper1", "browclipper1.png", 360, 120), sp("baoshi4_mask", "baoshi4_mask.png", 540, 110),
             sp("baoshi4_1_mask", "baoshi4_1_mask.png", 622.5, 214)]),
    page(5, [sp("brush5_mask", "brush5_mask.png", 150, 120), sp("puff5_mask", "puff5_mask.png", 330, 100),
             sp("photo", "photo_mask.png", 620, 110)]),
])
petals = [sp("huaban%d_mask" % (i + 1), "huaban_mask.png", round(48 * math.cos(i * 2 * math.pi / 9), 1),
             round(48 * math.sin(i * 2 * math.pi / 9), 1)) for i in range(9)]
rose = nd("meigui", 110, 420, [sp("zhiye_mask", "zhiye_mask.png", -50, -70, rotation=30),
                               sp("_huaxin_mask", "huaxin_mask.png", 0, 0)] + petals, visible=False)
write("assets/src/spa/mask_ui1.csb", {"name": "mask_ui1", "size": [768, 1024], "children": [
    sp("_tuopan_mask", "tuopan_mask.png", 384, 125), pages, rose]})
# The mask list panel: the wardrobe's panel pictures, at the wardrobe's places.
write("assets/src/spa/mask_ui2.csb", {"name": "mask_ui2", "size": [768, 1024], "children": [
    sp("1houceng_dressup", "1houceng_dressup.png", 650, 500),
    nd("quyu_zhuomian_dressup", 578, 295, size=[184, 410]),
    sp("5jiantou_dressup", "5jiantou_dressup.png", 556, 500)]})
