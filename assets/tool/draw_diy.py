#!/usr/bin/env python3
"""Writes the DIY workshop's drawings (assets/src/diy/*.svg): the table, the petal rack and
plates, the bowl and its liquids, the glass rod and its turning arrow, the flask, the mask jar,
the progress bar and the princess's talking mouths. Her face, lian_diy.svg, is drawn by hand.
Its output is committed; run it again after changing a drawing (python3 assets/tool/draw_diy.py).
Palette and line weight: docs/assets.md."""
import os

from art import CLOUD, LIPS, METAL, MINT, OUT, PAPER, PINK, SKY, SKY_TOP, SUN, WOOD, WOOD_LIGHT, write_svg

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "diy")
WATER_EDGE = "#6fb8e8"

# The six petal kinds: the petal's colour and the paler colour of the paste it makes.
KINDS = {1: ("#f47a7a", "#f9a9a9"), 2: ("#c3a3f0", "#dccaf7"), 3: ("#ff8fbe", "#ffc7de"),
         4: ("#ffd84f", "#ffe78f"), 5: ("#8fdcc8", "#c2efe3"), 6: ("#9bd6ff", "#cdebff")}


def svg(name, w, h, body):
    """Every drawing here shares one outline group: shapes only say their fill and weight."""
    write_svg(FOLDER, name, w, h,
              f'<g stroke="{OUT}" stroke-linejoin="round" stroke-linecap="round">\n{body}\n</g>')


def shadow(name, w, h):
    svg(name, w, h, f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2 - 1}" ry="{h / 2 - 1}" fill="{OUT}" '
                    f'fill-opacity="0.18" stroke="none"/>')


def petal(cx, cy, s, rot, colour, width=3):
    """A teardrop petal pointing up, turned about its base."""
    return (f'<path transform="translate({cx} {cy}) rotate({rot}) scale({s})" '
            f'd="M0 14 C-14 4 -12 -12 0 -16 C12 -12 14 4 0 14 Z" fill="{colour}" stroke-width="{width / s:.2f}"/>')


def drip(name, height, fill, edge):
    """A falling trickle of height points."""
    svg(name, 20, height, f'<path d="M6 0 L14 0 L13 {height - 8} C13 {height} 7 {height} 7 {height - 8} Z" '
                          f'fill="{fill}" stroke="{edge}" stroke-width="2"/>')


def furniture():
    # The table top is wider and deeper than the design screen, so 4:3 and 9:16 windows show no edge.
    svg("zhuomian_diy", 1600, 600,
        f'<rect x="-4" y="30" width="1608" height="580" fill="{WOOD}" stroke-width="4"/>'
        f'<rect x="-4" y="8" width="1608" height="40" rx="10" fill="{WOOD_LIGHT}" stroke-width="4"/>'
        + "".join(f'<line x1="{x}" y1="90" x2="{x}" y2="600" stroke-width="2" stroke-opacity="0.4"/>'
                  for x in range(176, 1600, 170)))
    # The petal rack: a wooden shelf with two boards on its posts.
    svg("jiazi_diy", 300, 230,
        f'<rect x="8" y="6" width="18" height="220" rx="6" fill="{WOOD}" stroke-width="3"/>'
        f'<rect x="274" y="6" width="18" height="220" rx="6" fill="{WOOD}" stroke-width="3"/>'
        f'<rect x="4" y="82" width="292" height="16" rx="6" fill="{WOOD_LIGHT}" stroke-width="3"/>'
        f'<rect x="4" y="196" width="292" height="16" rx="6" fill="{WOOD_LIGHT}" stroke-width="3"/>')


def petals():
    for k, (colour, light) in KINDS.items():
        svg(f"pan{k}_diy", 84, 56,
            f'<ellipse cx="42" cy="40" rx="39" ry="13" fill="{PAPER}" stroke-width="3"/>'
            f'<ellipse cx="42" cy="37" rx="26" ry="7" fill="{METAL}" stroke="none"/>'
            + petal(30, 26, 0.9, -35, colour) + petal(54, 26, 0.9, 35, colour) + petal(42, 22, 1.0, 0, colour))
        svg(f"huaban{k}_diy", 44, 44, petal(22, 24, 1.25, 0, colour))
        svg(f"huabansuipian{k}_bowl_diy", 18, 14,
            f'<path d="M3 8 L7 2 L15 4 L16 10 L8 12 Z" fill="{colour}" stroke-width="1.5"/>')
        svg(f"gaoti{k}_bowl_diy", 220, 60,
            f'<ellipse cx="110" cy="30" rx="106" ry="26" fill="{light}" stroke-width="3"/>'
            f'<path d="M60 30 C80 18 120 42 150 26" fill="none" stroke="{colour}" stroke-width="4"/>')
        svg(f"gaoti{k}_mianmoping_diy", 96, 84,
            f'<rect x="4" y="10" width="88" height="70" rx="14" fill="{light}" stroke="none"/>'
            f'<path d="M4 24 C30 6 60 30 92 14" fill="none" stroke="{colour}" stroke-width="4"/>')
        for n, height in ((1, 40), (2, 66), (3, 92)):
            drip(f"gaoti{k}_{n}_donghua1", height, light, colour)


def bowl():
    # White with a mint band, its opening seen from above.
    svg("bowl_diy", 280, 150,
        f'<path d="M6 46 C10 120 60 146 140 146 C220 146 270 120 274 46 Z" fill="{PAPER}" stroke-width="4"/>'
        f'<path d="M14 84 C50 104 230 104 266 84 L262 100 C220 122 60 122 18 100 Z" fill="{MINT}" stroke="none"/>'
        f'<ellipse cx="140" cy="46" rx="134" ry="30" fill="{METAL}" stroke-width="4"/>'
        f'<path d="M4 40 L-2 30 L10 22" fill="{PAPER}" stroke-width="3" transform="translate(8 0)"/>')
    shadow("bowl_yingzi_diy", 300, 36)
    for n, (rx, ry, opacity) in enumerate(((96, 22, 0.55), (104, 25, 0.75), (112, 28, 0.95)), 1):
        svg(f"yeti{n}_bowl_diy", 230, 64,
            f'<ellipse cx="115" cy="32" rx="{rx}" ry="{ry}" fill="{SKY_TOP}" fill-opacity="{opacity}" stroke="none"/>'
            f'<path d="M{115 - rx * 0.5} 28 C115 20 {115 + rx * 0.3} 36 {115 + rx * 0.6} 28" fill="none" '
            f'stroke="{CLOUD}" stroke-width="3"/>')


def rod():
    svg("bolibang_diy", 26, 220,
        f'<rect x="6" y="4" width="14" height="212" rx="7" fill="{SKY}" stroke-width="3"/>'
        f'<line x1="11" y1="20" x2="11" y2="190" stroke="{CLOUD}" stroke-width="3"/>')
    shadow("bolibang_yingzi_diy", 64, 16)
    # The turning arrow in three phases: its head goes round the rod.
    for n, (x, y, rot) in {1: (104, 25, 0), 2: (60, 44, 90), 3: (16, 25, 180)}.items():
        svg(f"zhuan{n}", 120, 50,
            f'<ellipse cx="60" cy="25" rx="50" ry="17" fill="none" stroke="{SUN}" stroke-width="7" '
            'stroke-dasharray="60 20"/>'
            f'<path transform="translate({x} {y}) rotate({rot})" d="M-8 -12 L10 0 L-8 12 Z" fill="{SUN}" '
            'stroke-width="2"/>')


def flask_and_jar():
    # A conical flask of blue water.
    svg("shaoping_diy", 100, 150,
        f'<path d="M38 6 L62 6 L62 52 L94 138 C96 144 92 146 86 146 L14 146 C8 146 4 144 6 138 L38 52 Z" '
        f'fill="{CLOUD}" fill-opacity="0.85" stroke-width="4"/>'
        f'<path d="M24 98 L76 98 L90 138 C91 141 89 142 86 142 L14 142 C11 142 9 141 10 138 Z" fill="{SKY_TOP}" '
        'stroke="none"/>'
        f'<rect x="32" y="2" width="36" height="10" rx="4" fill="{METAL}" stroke-width="3"/>')
    shadow("shaoping_yingzi_diy", 110, 24)
    for n, height in ((1, 60), (2, 100), (3, 126)):
        drip(f"water{n}_diy", height, SKY_TOP, WATER_EDGE)
    # The mask jar: clear glass with a pink lid band.
    svg("mianmoping_diy", 120, 140,
        f'<rect x="8" y="22" width="104" height="114" rx="18" fill="{CLOUD}" fill-opacity="0.7" stroke-width="4"/>'
        f'<rect x="16" y="6" width="88" height="20" rx="6" fill="{PINK}" stroke-width="3"/>'
        f'<line x1="24" y1="44" x2="24" y2="110" stroke="{CLOUD}" stroke-width="4"/>')


def progress_and_mouths():
    svg("jingdutiao_1_diy", 48, 280, f'<rect x="4" y="4" width="40" height="272" rx="18" fill="{PAPER}" stroke-width="4"/>')
    svg("jingdutiao_2_diy", 32, 260, f'<rect x="2" y="2" width="28" height="256" rx="13" fill="{PINK}" stroke="none"/>')
    # The princess's mouth while she talks.
    svg("mouth1_diy", 40, 24, f'<path d="M6 8 C14 22 26 22 34 8 Z" fill="{LIPS}" stroke-width="2"/>')
    svg("mouth2_diy", 40, 24, f'<ellipse cx="20" cy="12" rx="7" ry="8" fill="{LIPS}" stroke-width="2"/>')
    svg("mouth3_diy", 40, 24, f'<path d="M4 10 C12 18 28 18 36 10 C28 14 12 14 4 10 Z" fill="{LIPS}" stroke-width="2"/>')


def main():
    furniture()
    petals()
    bowl()
    rod()
    flask_and_jar()
    progress_and_mouths()


if __name__ == "__main__":
    main()
