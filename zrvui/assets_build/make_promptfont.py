#!/usr/bin/env python3
"""Builds the UI's prompt font: key caps, controller buttons and stick
directions for every code point the input layer's binding texts use, and
plain capitals and digits for the texts ("F13", "L") that are not one glyph.

The outlines are drawn here: a 5 x 7 dot-matrix alphabet, rounded frames,
rings and arrow heads. Usage: make_promptfont.py OUTPUT.ttf
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

EM = 1000
ASCENT = 800
DESCENT = 200

DOTS = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    "J": ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#### ", "    #", "    #", " ### ", "    #", "    #", "#### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": [" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    "+": ["     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
}

# Controller buttons, in the game controller's button order.
BUTTONS = [
    (0x21A7, "A"), (0x21A6, "B"), (0x21A4, "X"), (0x21A5, "Y"), (0x21FA, "BK"), (0x21F9, "HM"),
    (0x21FB, "ST"), (0x21BA, "LS"), (0x21BB, "RS"), (0x2198, "LB"), (0x2199, "RB"),
    (0x219F, "^up"), (0x21A1, "^down"), (0x219E, "^left"), (0x21A0, "^right"),
    (0x21E5, "M"), (0x2276, "P1"), (0x2277, "P2"), (0x2278, "P3"), (0x2279, "P4"), (0x21E7, "TP"),
]
# Stick directions: (code point, stick letter, direction).
STICKS = [
    (0x21C0, "L", "right"), (0x21BC, "L", "left"), (0x21C2, "L", "down"), (0x21BE, "L", "up"),
    (0x21C1, "R", "right"), (0x21BD, "R", "left"), (0x21C3, "R", "down"), (0x21BF, "R", "up"),
]
TRIGGERS = [(0x2196, "LT"), (0x21DC, "-LT"), (0x2197, "RT"), (0x21DD, "-RT")]
# Key caps.
KEYS = [(0xFF21 + i, chr(ord("A") + i)) for i in range(26)]
KEYS += [(0xFF10 + i, str(i)) for i in range(10)]
KEYS += [(0x2460 + i, "F%d" % (i + 1)) for i in range(12)]
KEYS += [
    (0x242E, "RET"), (0x242F, "ESC"), (0x242D, "BS"), (0x242B, "TAB"), (0x243A, "SPC"), (0x242C, "CAP"),
    (0x2430, "PRT"), (0x2431, "SCR"), (0x2432, "PAU"), (0x2434, "INS"), (0x2435, "HOM"), (0x2436, "PGU"),
    (0x2437, "DEL"), (0x2438, "END"), (0x2439, "PGD"), (0x2433, "NUM"), (0x2429, "SH"),
    (0x23F5, "^right"), (0x23F4, "^left"), (0x23F7, "^down"), (0x23F6, "^up"),
]


def polygon(pen, points):
    """One closed contour; clockwise (y up) fills, anticlockwise cuts."""
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def rect(pen, x0, y0, x1, y1):
    polygon(pen, [(x0, y0), (x0, y1), (x1, y1), (x1, y0)])


def rounded(x0, y0, x1, y1, r, steps=6):
    """Corner points of a rounded rectangle, clockwise."""
    pts = []
    corners = [(x0 + r, y0 + r, 270), (x0 + r, y1 - r, 180), (x1 - r, y1 - r, 90), (x1 - r, y0 + r, 0)]
    for cx, cy, start in corners:
        for s in range(steps + 1):
            a = math.radians(start - 90 * s / steps)
            pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    return pts


def circle(cx, cy, r, steps=48):
    return [(round(cx + r * math.cos(-2 * math.pi * i / steps)), round(cy + r * math.sin(-2 * math.pi * i / steps)))
            for i in range(steps)]


def frame(pen, outer, inner):
    polygon(pen, outer)
    polygon(pen, list(reversed(inner)))


def text_width(text, unit):
    return (6 * len(text) - 1) * unit


def dots(pen, text, x, y, unit):
    """Draws text in the dot-matrix alphabet; (x, y) is the bottom left."""
    for ch in text:
        rows = DOTS[ch]
        for r, row in enumerate(rows):
            top = y + (7 - r) * unit
            c = 0
            while c < 5:
                if row[c] != "#":
                    c += 1
                    continue
                start = c
                while c < 5 and row[c] == "#":
                    c += 1
                rect(pen, x + start * unit, top - unit, x + c * unit, top)
        x += 6 * unit


def arrow(pen, cx, cy, size, direction):
    h = size / 2
    tips = {
        "up": [(cx - h, cy - h * 0.6), (cx, cy + h * 0.8), (cx + h, cy - h * 0.6)],
        "down": [(cx + h, cy + h * 0.6), (cx, cy - h * 0.8), (cx - h, cy + h * 0.6)],
        "left": [(cx + h * 0.6, cy - h), (cx - h * 0.8, cy), (cx + h * 0.6, cy + h)],
        "right": [(cx - h * 0.6, cy + h), (cx + h * 0.8, cy), (cx - h * 0.6, cy - h)],
    }
    polygon(pen, [(round(x), round(y)) for x, y in tips[direction]])


def label(pen, text, cx, cy, room):
    """A label or an arrow head centred on (cx, cy) within room units."""
    if text.startswith("^"):
        arrow(pen, cx, cy, room * 0.55, text[1:])
        return
    unit = min(60, int(room / (6 * len(text) - 1)))
    dots(pen, text, round(cx - text_width(text, unit) / 2), round(cy - 3.5 * unit), unit)


MID = (ASCENT - DESCENT) // 2 + 50  # the optical middle of the frames


def key_cap(pen, text):
    inner = 200 if text.startswith("^") else text_width(text, 60)
    width = max(900, inner + 260)
    frame(pen, rounded(40, -150, width + 40, 800, 140), rounded(100, -90, width - 20, 740, 90))
    label(pen, text, (width + 80) / 2, MID, width - 200)
    return width + 80


def button(pen, text):
    frame(pen, circle(500, MID, 470), circle(500, MID, 410))
    label(pen, text, 500, MID, 560)
    return 1000


def stick(pen, letter, direction):
    frame(pen, circle(500, MID, 470), circle(500, MID, 410))
    label(pen, letter, 500, MID, 300)
    dx, dy = {"up": (0, 1), "down": (0, -1), "left": (-1, 0), "right": (1, 0)}[direction]
    arrow(pen, 500 + dx * 300, MID + dy * 300, 130, direction)
    return 1000


def plain(pen, ch):
    if ch != " ":
        dots(pen, ch, 50, 0, 100)
    return 600


def main():
    out = sys.argv[1]
    drawings = [(".notdef", None, lambda p: key_cap(p, "?"))]
    drawings.append(("space", 0x20, lambda p: plain(p, " ")))
    for ch in sorted(DOTS):
        drawings.append(("c%04X" % ord(ch), ord(ch), lambda p, ch=ch: plain(p, ch)))
    for cp, text in KEYS:
        drawings.append(("u%04X" % cp, cp, lambda p, t=text: key_cap(p, t)))
    for cp, text in BUTTONS:
        drawings.append(("u%04X" % cp, cp, lambda p, t=text: button(p, t)))
    for cp, letter, direction in STICKS:
        drawings.append(("u%04X" % cp, cp, lambda p, l=letter, d=direction: stick(p, l, d)))
    for cp, text in TRIGGERS:
        drawings.append(("u%04X" % cp, cp, lambda p, t=text: key_cap(p, t)))

    names = [name for name, _, _ in drawings]
    if len(set(names)) != len(names):
        sys.exit("make_promptfont: a code point is drawn twice")
    glyphs, metrics, cmap = {}, {}, {}
    for name, cp, draw in drawings:
        pen = TTGlyphPen(None)
        advance = draw(pen)
        glyphs[name] = pen.glyph()
        metrics[name] = (advance, 0)
        if cp is not None:
            cmap[cp] = name

    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    for name in names:
        glyph = fb.font["glyf"][name]
        glyph.recalcBounds(fb.font["glyf"])
        metrics[name] = (metrics[name][0], getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": "promptfont", "styleName": "Regular"})
    fb.setupOS2(usWeightClass=400, sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT,
                usWinDescent=DESCENT)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    main()
