#!/usr/bin/env python3
"""Generates screens.cpp: the four ordered-dither threshold matrices and the
1200-dpi preload curve of rastertozelmar.

Each screen is a clustered-dot (or line) supercell: the tile is cut into
congruent cells on an integer lattice, every cell grows its dot in the same
order (by a spot function around the cell centre), and the cells take turns in
a dispersed order, so at any grey level two cells differ by at most one pixel.
Ranks are then spread evenly over 1..254, the cells that grow last (or first,
for the screen compared the other way round) get 255, and the leading entries
the firmware expects are put in place.

    python3 gen_screens.py > screens.cpp
"""
import math
import sys

# Leading entries the printers are tuned for: (row, column) -> value.
def leading(row0, row1):
    fixed = {}
    for x, v in enumerate(row0):
        fixed[(0, x)] = v
    for x, v in enumerate(row1):
        fixed[(1, x)] = v
    return fixed


SCREENS = [
    # name, size, lattice a, lattice b, centre, spot, darkest-first, number of 255s, leading rows
    dict(name="screen_r72_1200", n=64, a=(8, 8), b=(4, -4), centre=(-0.5, -0.5), spot="line",
         low_first=False, count255=16,
         fixed=leading([219, 189, 155, 121, 101, 67, 35, 1], [185, 151, 123, 103, 69, 37, 2, 18])),
    dict(name="screen_r72_600", n=64, a=(4, 4), b=(4, -4), centre=(3.5, 0.25), spot="dot",
         low_first=True, count255=16,
         fixed=leading([234, 177, 49, 1, 4, 48, 196, 246], [156, 115, 76, 15, 20, 85, 134, 176])),
    dict(name="screen33", n=32, a=(4, 4), b=(4, -4), centre=(1.75, 0.75), spot="dot",
         low_first=True, count255=2,
         fixed=leading([138, 132, 17, 21, 47, 64, 107, 155], [148, 1, 1, 11, 80, 101, 182, 175])),
    dict(name="screen26", n=32, a=(4, 4), b=(4, -4), centre=(-0.5, -0.25), spot="dot",
         low_first=True, count255=4,
         fixed=leading([18, 62, 120, 130, 138, 146, 85, 9], [178, 168, 99, 85, 91, 109, 160, 170])),
    # Kept for a 1200 x 600 mode the printers may use; no path selects it yet.
    dict(name="screen1200x600", n=64, a=(8, 4), b=(8, -4), centre=(3.5, 0.25), spot="dot",
         low_first=True, count255=16, fixed={}),
]

PRELOAD_HEAD = [0, 8, 16, 24, 32, 40, 47, 54, 61, 67, 73, 78, 83, 87, 90, 94]
PRELOAD_TAIL = [245, 246, 248, 249, 250, 252, 253, 255]
# Shape of the curve between head and tail: it lifts the light tones a little
# less from the middle on and meets the tail's slope.
PRELOAD_KNOTS = [(15, 94), (32, 130), (64, 165), (128, 200), (192, 225), (248, 245)]


def lattice_points_near(p, centre, a, b):
    """Lattice points (centre + i a + j b) around p, with their integer offsets."""
    det = a[0] * b[1] - a[1] * b[0]
    dx, dy = p[0] - centre[0], p[1] - centre[1]
    fi = (dx * b[1] - dy * b[0]) / det
    fj = (a[0] * dy - a[1] * dx) / det
    i0, j0 = math.floor(fi), math.floor(fj)
    for i in range(i0 - 1, i0 + 3):
        for j in range(j0 - 1, j0 + 3):
            ox, oy = i * a[0] + j * b[0], i * a[1] + j * b[1]
            yield (ox, oy), (centre[0] + ox, centre[1] + oy)


def spot_value(rel, screen):
    """Growth order inside a cell: smaller values get toner first."""
    a, b = screen["a"], screen["b"]
    if screen["spot"] == "line":
        # Distance across the line (along a's component normal to b), with a
        # small pull to the segment middle so lines grow as chains of dots.
        bl = math.hypot(*b)
        nx, ny = -b[1] / bl, b[0] / bl
        across = abs(rel[0] * nx + rel[1] * ny)
        along = abs((rel[0] * b[0] + rel[1] * b[1]) / bl)
        return across + 0.01 * along
    # Round dot that turns into a square and then into round holes: the ratio
    # of the distance to the centre and the distance to the nearest corner.
    dc = math.hypot(*rel)
    corners = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), ((a[0] - b[0]) / 2, (a[1] - b[1]) / 2)]
    dk = min(math.hypot(rel[0] - s * cx, rel[1] - s * cy) for cx, cy in corners for s in (1, -1))
    return dc / (dc + dk) if dc + dk > 0 else 0.0


def cell_order(keys, n):
    """Dispersed order of the cells: each next cell is the one farthest (on the
    torus) from the cells already taken."""
    keys = sorted(keys)

    def dist2(p, q):
        dx = min(abs(p[0] - q[0]), n - abs(p[0] - q[0]))
        dy = min(abs(p[1] - q[1]), n - abs(p[1] - q[1]))
        return dx * dx + dy * dy

    order = [keys[0]]
    nearest = {k: dist2(k, keys[0]) for k in keys}
    while len(order) < len(keys):
        best = max((k for k in keys if k not in order), key=lambda k: (nearest[k], -keys.index(k)))
        order.append(best)
        for k in keys:
            nearest[k] = min(nearest[k], dist2(k, best))
    return {k: i for i, k in enumerate(order)}


def build_screen(s):
    n, a, b, centre = s["n"], s["a"], s["b"], s["centre"]
    cells = {}
    for y in range(n):
        for x in range(n):
            best = None
            for off, c in lattice_points_near((x, y), centre, a, b):
                rel = (x - c[0], y - c[1])
                d = (rel[0] * rel[0] + rel[1] * rel[1], rel)
                if best is None or d < best[0]:
                    best = (d, off, rel)
            key = (best[1][0] % n, best[1][1] % n)
            cells.setdefault(key, []).append(((spot_value(best[2], s), best[2]), (y, x)))
    sizes = {len(v) for v in cells.values()}
    if len(sizes) != 1:
        raise SystemExit("%s: cells are not congruent %s" % (s["name"], sizes))
    order = cell_order(cells.keys(), n)
    count = len(cells)
    rank = {}
    for key, pixels in cells.items():
        pixels.sort()
        for k, (_, pos) in enumerate(pixels):
            rank[pos] = k * count + order[key]

    total = n * n
    k255 = s["count255"]
    fixed = s["fixed"]
    # Ranks from the first cell to take toner to the last.
    by_rank = sorted(rank, key=lambda p: rank[p])
    free = [p for p in by_rank if p not in fixed]
    full = set(free[-k255:] if s["low_first"] else free[:k255])
    rest = [p for p in by_rank if p not in full]
    m = [[0] * n for _ in range(n)]
    for r, p in enumerate(rest):
        v = 1 + (r * 254) // len(rest)
        m[p[0]][p[1]] = v if s["low_first"] else 255 - v
    for p in full:
        m[p[0]][p[1]] = 255
    for p, v in fixed.items():
        m[p[0]][p[1]] = v
    return m


def pchip(knots, xs):
    """Monotone cubic interpolation (Fritsch-Carlson) through the knots."""
    px = [k[0] for k in knots]
    py = [k[1] for k in knots]
    h = [px[i + 1] - px[i] for i in range(len(px) - 1)]
    d = [(py[i + 1] - py[i]) / h[i] for i in range(len(h))]
    m = [d[0]] + [0.0] * (len(px) - 2) + [d[-1]]
    for i in range(1, len(px) - 1):
        if d[i - 1] * d[i] > 0:
            w1, w2 = 2 * h[i] + h[i - 1], h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    out = []
    for x in xs:
        i = max(j for j in range(len(h)) if px[j] <= x)
        i = min(i, len(h) - 1)
        t = (x - px[i]) / h[i]
        h00, h10 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t
        h01, h11 = -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
        out.append(h00 * py[i] + h10 * h[i] * m[i] + h01 * py[i + 1] + h11 * h[i] * m[i + 1])
    return out


def build_preload():
    first, last = len(PRELOAD_HEAD), 256 - len(PRELOAD_TAIL)
    middle = [int(round(v)) for v in pchip(PRELOAD_KNOTS, range(first, last))]
    curve = PRELOAD_HEAD + middle + PRELOAD_TAIL
    for i in range(1, 256):
        curve[i] = max(curve[i], curve[i - 1])
    return curve


def emit_array(out, name, rows):
    n = len(rows)
    out.append("const uint32_t %s[%d][%d] = {" % (name, n, n))
    for row in rows:
        out.append("    {" + ", ".join("%d" % v for v in row) + "},")
    out.append("};")
    out.append("")


def main():
    out = ["// Generated by gen_screens.py; edit the generator, not this file.",
           "#include \"screens.h\"", ""]
    preload = build_preload()
    out.append("const uint32_t preload_1200[256] = {")
    for i in range(0, 256, 16):
        out.append("    " + ", ".join("%d" % v for v in preload[i:i + 16]) + ",")
    out.append("};")
    out.append("")
    for s in SCREENS:
        emit_array(out, s["name"], build_screen(s))
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
