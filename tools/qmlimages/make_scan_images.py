#!/usr/bin/env python3
"""Draws the scan pages' pictures (plain shapes of our own) into pelk/qml/image.

Uses the canvas of make_images.py; the PNGs are committed so the build needs no Python.
"""
from make_images import Canvas, rgba, ACCENT, GREY, DARK, WHITE

def main():
    grey, dark = rgba("#717171"), rgba("#32333C")
    # select-all states: none, some, all
    for name, fill, glyph in (("select_none", None, None), ("select_some", ACCENT, "dash"), ("select_all", ACCENT, "check")):
        c = Canvas(20, 20)
        if fill is None:
            c.rrect(1, 1, 19, 19, 4, GREY); c.rrect(2.5, 2.5, 17.5, 17.5, 3, WHITE)
        else:
            c.rrect(1, 1, 19, 19, 4, fill)
        if glyph == "dash": c.line(5.5, 10, 14.5, 10, 2.4, WHITE)
        if glyph == "check": c.line(5, 10, 8.5, 13.5, 2.4, WHITE); c.line(8.5, 13.5, 15, 6.5, 2.4, WHITE)
        c.save(f"scan/{name}.png")
    # magnifier
    c = Canvas(24, 24); c.ring(10, 10, 7, 2.2, dark); c.line(15, 15, 21, 21, 3, dark); c.save("scan/magnifier.png")
    # crop: two interlocking corners
    for n, col in (("crop", dark), ("crop_disabled", GREY)):
        c = Canvas(28, 28); c.line(8, 3, 8, 20, 2.4, col); c.line(8, 20, 25, 20, 2.4, col)
        c.line(3, 8, 20, 8, 2.4, col); c.line(20, 8, 20, 25, 2.4, col); c.save(f"scan/{n}.png")
    # rotate: an open ring with an arrow head
    for n, col in (("rotate", dark), ("rotate_disabled", GREY)):
        c = Canvas(28, 28)
        import math
        for k in range(0, 270, 6):
            a = math.radians(k - 90)
            b = math.radians(k - 84)
            c.line(14 + 9 * math.cos(a), 14 + 9 * math.sin(a), 14 + 9 * math.cos(b), 14 + 9 * math.sin(b), 2.4, col)
        c.poly([(1, 14), (9, 14), (5, 19)], col)
        c.save(f"scan/{n}.png")
    # restore: a counter-clockwise arrow over a bar
    for n, col in (("restore", dark), ("restore_disabled", GREY)):
        c = Canvas(28, 28); c.line(6, 12, 22, 12, 2.4, col); c.line(22, 12, 22, 22, 2.4, col); c.line(22, 22, 8, 22, 2.4, col)
        c.poly([(2, 12), (9, 6), (9, 18)], col); c.save(f"scan/{n}.png")
    # veil buttons: delete (bin) and edit (pencil), white on the dark veil
    c = Canvas(20, 20); c.line(4, 5, 16, 5, 2, WHITE); c.line(8, 3, 12, 3, 2, WHITE)
    c.poly([(5, 7), (15, 7), (14, 18), (6, 18)], WHITE); c.save("scan/delete.png")
    c = Canvas(20, 20); c.line(5, 15, 15, 5, 4, WHITE); c.poly([(3, 17), (4, 13), (7, 16)], WHITE); c.save("scan/edit.png")
    # batch delete (dark bin)
    c = Canvas(20, 20); c.line(4, 5, 16, 5, 2, dark); c.line(8, 3, 12, 3, 2, dark)
    c.poly([(5, 7), (15, 7), (14, 18), (6, 18)], dark); c.save("scan/delete_dark.png")
    # the crop overlay's action image: cancel on the left half, confirm on the right
    c = Canvas(132, 36); c.rrect(0, 0, 131, 35, 6, rgba("#E632333C")); c.line(66, 8, 66, 28, 1, rgba("#80FFFFFF"))
    c.line(26, 11, 40, 25, 2.6, WHITE); c.line(40, 11, 26, 25, 2.6, WHITE)
    c.line(90, 18, 96, 24, 2.6, ACCENT); c.line(96, 24, 108, 11, 2.6, ACCENT)
    c.save("imageEditBtn.png")
    # scan tile picture of the left panel when no device picture is known
    c = Canvas(120, 90); c.rrect(6, 30, 114, 84, 8, rgba("#D1D3D6")); c.rrect(12, 18, 108, 34, 4, rgba("#A7A7A7"))
    c.rrect(20, 44, 100, 50, 2, ACCENT); c.save("scan/scanner.png")

if __name__ == "__main__":
    main()
