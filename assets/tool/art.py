"""The pack's palette, line weights and SVG writer, shared by every drawing script so rooms drawn
at different times match (docs/assets.md lists the colours and what each is for)."""
import os

OUT = "#6b4a5e"  # every outline and the few dark lines
SKIN, SKIN_SHADE, CHEEK, EYE, LIPS = "#ffe1cf", "#f6c3a8", "#ff9fb2", "#4a3357", "#e8587a"
HAIR, HAIR_SHADE, HAIR_BROWN = "#f7c65a", "#e0a53c", "#9a6447"
PINK, PINK_LIGHT, PINK_DEEP = "#ff8fbe", "#ffc7de", "#e25e9c"
LILAC, MINT = "#c3a3f0", "#8fdcc8"
SKY, SKY_TOP, CLOUD = "#bfe7ff", "#9bd6ff", "#ffffff"
GRASS, GRASS_DEEP, WOOD, WOOD_LIGHT = "#8fd47c", "#62b660", "#c98e5e", "#e8b98a"
ROOF, SUN, GOLD, METAL, YES, PAPER = "#f47a7a", "#ffd84f", "#ffc94a", "#cfd8e3", "#7fcf6e", "#fffaf2"
SHADOW_OPACITY = 0.18  # soft shadows are the outline colour at this opacity
FONT = "DejaVu Sans"


def svg(w, h, body, view=None):
    """A whole SVG document of w x h design points; view (width, height) draws a body made at
    another size scaled into it."""
    vw, vh = view or (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {vw} {vh}">\n'
            f'{body}\n</svg>\n')


def write_svg(folder, name, w, h, body):
    """Writes NAME.svg into folder; a ".png" on the name (the picture the game asks for) is dropped."""
    stem = name[:-4] if name.endswith(".png") else name
    with open(os.path.join(folder, stem + ".svg"), "w") as f:
        f.write(svg(w, h, body))


def lw(w, h):
    """The line weight for a picture of this size."""
    return 4 if max(w, h) > 120 else 3 if max(w, h) > 40 else 2


def st(width=4):
    """The outline's stroke attributes at the given weight."""
    return f'stroke="{OUT}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'
