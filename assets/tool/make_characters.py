#!/usr/bin/env python3
"""Writes the placeholder character skeletons (JSON + atlas) into assets/src/characters/ and the
pictures they use into assets/pictures-characters.txt. Run it again after changing the tables
below; its output is committed, the build does not run it."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "characters")
SKINS = 13

# skeleton: (bones, slots, animations). bones: name, parent, x, y. slots: name, bone, x, y, w, h.
# Positions are in the skeleton's space: the root stands at the holder's centre, y up.
HEAD = [("toubu", "root", 0, 230), ("bone", "toubu", 0, 20), ("bone2", "bone", 0, 20)]
# The dress-up princess stands at the wardrobe's big scale, which shows only 576 points of height
# in a 4:3 window: from the rug under her feet (-285) to the top of her hair (258), and the hop of
# "donghua1", she stays inside +-288 of the holder's centre.
DRESS_HEAD = [("toubu", "root", 0, 98), ("bone", "toubu", 0, 20), ("bone2", "bone", 0, 20)]
SKELETONS = {
    "huanzhuang_shangceng": (DRESS_HEAD, [
        ("meimao1", "bone2", -28, 10, 30, 8), ("meimao2", "bone2", 28, 10, 30, 8),
        ("chushihair_dressup", "bone2", 0, 65, 170, 110),
        # both earrings in one picture, hanging beside her jaw
        ("earring1_dressup", "toubu", 0, 34, 128, 38),
    ], ["daiji", "donghua1"]),
    "huanzhuang_xiaceng": ([("toubu", "root", 0, 98), ("body", "root", 0, 0)], [
        ("_chushihair_dressup", "toubu", 0, 35, 190, 250),
        # Her own neck, face and legs, under whatever she wears; a captured face covers the face.
        # The legs' picture carries the rug she stands on (its foot: -285 to -235), so it stays
        # under her feet at every window shape.
        ("bozi_dressup", "body", 0, 86, 40, 44), ("lian_dressup", "toubu", 0, 55, 96, 116),
        ("tui_dressup", "body", 0, -208, 300, 156),
        ("chushidress_1", "body", 0, 22, 150, 110), ("chushidress_2", "body", 0, -88, 230, 124),
        ("chushidress_3", "body", -74, 12, 38, 100), ("chushidress_4", "body", 74, 12, 38, 100),
        ("dress4_5", "body", -48, -12, 36, 26), ("dress4_6", "body", 48, -12, 36, 26),
        # the hands end the arms: as wide as them, overlapping their ends
        ("youshou2", "body", 74, -44, 38, 30), ("zuoshou", "body", -74, -44, 38, 30),
        ("shoes1_1", "body", -20, -248, 44, 28), ("shoes1_2", "body", 20, -248, 44, 28),
        ("shoes9_1", "body", -20, -240, 40, 20), ("shoes9_2", "body", 20, -240, 40, 20),
        # what she holds hangs from her right hand (the viewer's right)
        ("shouchi1", "body", 92, -68, 64, 72), ("shouchi3", "body", -92, -68, 64, 72),
        ("shouchi5", "body", 0, -30, 60, 30), ("necklace1_dressup", "body", 0, 64, 76, 38),
    ], ["daiji", "donghua1"]),
    "huazhuang_shangceng": (HEAD, [
        ("chushihair_makeup", "bone2", 0, 40, 260, 230), ("earring1_makeup", "toubu", 95, -20, 26, 44),
    ], ["animation", "daiji", "donghua1"]),
    "huazhuang_xiaceng": ([("toubu", "root", 0, 230), ("body", "root", 0, 0)], [
        ("_chushihair_makeup", "toubu", 0, 0, 300, 300), ("shenti_makeup", "body", 0, -40, 260, 300),
        ("necklace1_makeup", "body", 0, 110, 110, 50),
    ], ["animation", "daiji", "donghua1"]),
}


def animation(kind, bones):
    """A gentle idle sway, a short hop, or a slow breath: enough to see the clock run."""
    head = "toubu" if "toubu" in bones else bones[0]
    if kind == "donghua1":
        return {"bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.25, "x": 0, "y": 25},
                                                 {"time": 0.5, "x": 0, "y": 0}]}}}
    return {"bones": {head: {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 4},
                                        {"time": 2, "angle": 0}]}}}


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = ["# character parts, one picture per slot and skin (made by tool/make_characters.py)"]
    for name, (bones, slots, animations) in SKELETONS.items():
        bone_list = [{"name": "root"}] + [{"name": b, "parent": p, "x": x, "y": y} for b, p, x, y in bones]
        slot_list = [{"name": s, "bone": b, "attachment": s} for s, b, *_ in slots]
        skins = {}
        atlas = []
        for k in range(1, SKINS + 1):
            entries = {}
            for s, b, x, y, w, h in slots:
                region = f"{s}_{k}"
                entries[s] = {s: {"path": region, "x": x, "y": y, "width": w, "height": h}}
                picture = f"{name}_{region}.png"
                atlas.append(f"\n{picture}\nsize: {w},{h}\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                             f"{region}\n  rotate: false\n  xy: 0, 0\n  size: {w}, {h}\n  orig: {w}, {h}\n"
                             f"  offset: 0, 0\n  index: -1\n")
                pictures.append(f"{picture} {w} {h} round")
            skins[f"pifu{k}"] = entries
        skins = {"default": skins["pifu1"], **skins}
        data = {"skeleton": {"spine": "3.6.53", "width": 400, "height": 600},
                "bones": bone_list, "slots": slot_list, "skins": skins,
                "animations": {a: animation(a, [b for b, *_ in bones]) for a in animations}}
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
        with open(os.path.join(OUT, name + ".atlas"), "w") as f:
            f.write("".join(atlas))
    with open(os.path.join(HERE, "..", "pictures-characters.txt"), "w") as f:
        f.write("\n".join(pictures) + "\n")


if __name__ == "__main__":
    main()
