#!/usr/bin/env python3
"""Writes the grown-up's gate drawings into assets/src/gate/: the card, the nine number words
and the nine keypad keys. Letters and digits are drawn as strokes of the shared line weight (no
font is needed to build the pack). Run it again after changing a drawing here."""
import os

OUTLINE = "#6b4a5e"
PAPER = "#fffaf2"
DRESS_LIGHT = "#ffc7de"
SHADOW = "#6b4a5e"

# Strokes on a grid: baseline 0, x-height 4, ascender 6, descender -2 (y up); (path, width).
LETTERS = {
    "o": ("M1.5,0 A1.5,2 0 1 0 1.5,4 A1.5,2 0 1 0 1.5,0", 3),
    "n": ("M0,0 L0,4 M0,2.8 Q1.5,4.6 3,2.8 L3,0", 3),
    "e": ("M0.1,2 L3,2 Q3,4 1.5,4 Q0,4 0,2 Q0,0 1.5,0 Q2.4,0 2.9,0.6", 3),
    "t": ("M1,6 L1,0.6 Q1,0 1.8,0 L2.4,0 M0,4 L2.4,4", 2.4),
    "w": ("M0,4 L1,0 L2,3 L3,0 L4,4", 4),
    "h": ("M0,0 L0,6 M0,2.8 Q1.5,4.6 3,2.8 L3,0", 3),
    "r": ("M0,0 L0,4 M0,2.6 Q1,4.2 2.4,3.8", 2.4),
    "f": ("M2.6,5.8 Q1,6.4 1,4.8 L1,0 M0,4 L2.4,4", 2.6),
    "u": ("M0,4 L0,1.2 Q1.5,-0.6 3,1.2 M3,4 L3,0", 3),
    "i": ("M0.5,0 L0.5,4 M0.5,5.4 L0.5,5.5", 1),
    "v": ("M0,4 L1.5,0 L3,4", 3),
    "s": ("M2.8,3.6 Q2.4,4 1.5,4 Q0.1,4 0.1,3 Q0.1,2.2 1.5,2 Q2.9,1.8 2.9,1 Q2.9,0 1.5,0 Q0.5,0 0,0.5", 3),
    "x": ("M0,0 L3,4 M0,4 L3,0", 3),
    "g": ("M1.5,0 A1.5,2 0 1 0 1.5,4 A1.5,2 0 1 0 1.5,0 M3,4 L3,-0.8 Q3,-2 1.5,-2 Q0.6,-2 0.1,-1.4", 3),
}
DIGITS = {
    1: ("M0.6,4.8 L1.6,6 L1.6,0 M0.4,0 L2.8,0", 3),
    2: ("M0.2,4.8 Q0.6,6 1.6,6 Q3,6 3,4.6 Q3,3.4 0,0 L3,0", 3),
    3: ("M0.2,5.4 Q0.8,6 1.6,6 Q3,6 3,4.6 Q3,3.2 1.4,3.2 Q3.1,3.2 3.1,1.5 Q3.1,0 1.5,0 Q0.6,0 0,0.6", 3.1),
    4: ("M2.4,0 L2.4,6 L0,1.6 L3.2,1.6", 3.2),
    5: ("M2.9,6 L0.4,6 L0.2,3.4 Q0.8,3.9 1.6,3.9 Q3.1,3.9 3.1,2 Q3.1,0 1.5,0 Q0.6,0 0,0.6", 3.1),
    6: ("M2.7,5.6 Q2.2,6 1.6,6 Q0,6 0,3 L0,2 Q0,0 1.55,0 Q3.1,0 3.1,1.9 Q3.1,3.8 1.55,3.8 Q0.4,3.8 0,2.8", 3.1),
    7: ("M0,6 L3,6 L1.2,0", 3),
    8: ("M1.5,3.2 A1.3,1.4 0 1 0 1.5,6 A1.3,1.4 0 1 0 1.5,3.2 "
        "A1.55,1.6 0 1 0 1.5,0 A1.55,1.6 0 1 0 1.5,3.2", 3.1),
    9: ("M0.4,0.4 Q0.9,0 1.5,0 Q3.1,0 3.1,3 L3.1,4 Q3.1,6 1.55,6 Q0,6 0,4.1 Q0,2.2 1.55,2.2 Q2.7,2.2 3.1,3.2", 3.1),
}
WORDS = {1: "one", 2: "two", 3: "three", 4: "four", 5: "five", 6: "six", 7: "seven", 8: "eight", 9: "nine"}
GAP = 0.9  # between letters, in grid units


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def strokes(path, x, baseline, unit, weight):
    # Grid y is up; the picture's y is down.
    return (f'  <path transform="translate({x:.2f},{baseline:.2f}) scale({unit},{-unit})" d="{path}" fill="none" '
            f'stroke="{OUTLINE}" stroke-width="{weight / unit:.3f}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>\n')


def word(text, width, height, unit):
    total = sum(LETTERS[c][1] for c in text) + GAP * (len(text) - 1)
    x = (width - total * unit) / 2
    baseline = height / 2 + 2 * unit  # letters span -2..6 around the middle
    body = ""
    for c in text:
        path, w = LETTERS[c]
        body += strokes(path, x, baseline, unit, 3)
        x += (w + GAP) * unit
    return svg(width, height, body)


def key(digit, size, unit):
    path, w = DIGITS[digit]
    r = 18
    body = (f'  <rect x="5" y="8" width="{size - 10}" height="{size - 10}" rx="{r}" fill="{SHADOW}" '
            f'fill-opacity="0.18"/>\n'
            f'  <rect x="3" y="3" width="{size - 10}" height="{size - 10}" rx="{r}" fill="{DRESS_LIGHT}" '
            f'stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>\n')
    inner = size - 10
    body += strokes(path, 3 + (inner - w * unit) / 2, 3 + inner / 2 + 3 * unit, unit, 4)
    return svg(size, size, body)


def panel(width, height):
    return svg(width, height,
               f'  <rect x="8" y="12" width="{width - 14}" height="{height - 16}" rx="36" fill="{SHADOW}" '
               f'fill-opacity="0.18"/>\n'
               f'  <rect x="4" y="4" width="{width - 14}" height="{height - 16}" rx="36" fill="{PAPER}" '
               f'stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>\n'
               f'  <line x1="60" y1="{height * 0.28:.0f}" x2="{width - 70}" y2="{height * 0.28:.0f}" '
               f'stroke="{DRESS_LIGHT}" stroke-width="4" stroke-linecap="round"/>\n')


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "gate")
    os.makedirs(out, exist_ok=True)
    files = {"gate_panel.svg": panel(560, 470)}
    for n, text in WORDS.items():
        files[f"gate_word_{n}.svg"] = word(text, 170, 80, 8)
        files[f"gate_key_{n}.svg"] = key(n, 96, 7)
    for name, text in files.items():
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
