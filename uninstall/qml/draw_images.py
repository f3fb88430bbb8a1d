#!/usr/bin/env python3
"""Draws the uninstaller's pictures (simple invented shapes) into image/."""
import math, os, struct, zlib

def png(path, w, h, px):
    raw = b''.join(b'\0' + b''.join(struct.pack('BBBB', *px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def cover(fn, x, y, n=4):
    """Share of the pixel inside the shape (n x n samples)."""
    return sum(fn(x + (i + .5) / n, y + (j + .5) / n) for i in range(n) for j in range(n)) / (n * n)

def rrect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r); cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1

def blend(a, b, t):
    return tuple(int(a[i] * (1 - t) + b[i] * t) for i in range(4))

def logo(path, colour, margin):
    S = 64
    m = 8 if margin else 0
    def px(x, y):
        bg = cover(lambda u, v: rrect(u, v, m, m, S - m, S - m, 12 if margin else 14), x, y)
        c = (*colour, int(255 * bg))
        # A white printer outline with a downward arrow: the uninstaller.
        k = (S - 2 * m) / 48
        def mark(u, v):
            u = (u - m) / k; v = (v - m) / k
            body = rrect(u, v, 10, 16, 38, 32, 3) and not rrect(u, v, 14, 20, 34, 28, 1)
            shaft = 22 <= u <= 26 and 6 <= v <= 30
            head = v >= 28 and v <= 40 and abs(u - 24) <= (40 - v)
            return body or shaft or head
        t = cover(mark, x, y)
        return blend(c, (255, 255, 255, int(255 * bg)), t) if bg > 0 else c
    png(path, S, S, px)

def icon(path, S, fn, colour):
    png(path, S, S, lambda x, y: (*colour, int(255 * cover(fn, x, y))))

def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1

def line(x0, y0, x1, y1, w):
    def f(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0, min(1, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        return (u - x0 - t * dx) ** 2 + (v - y0 - t * dy) ** 2 <= w * w / 4
    return f

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'image')
os.makedirs(here, exist_ok=True)
P = lambda n: os.path.join(here, n)
for name, colour in (('zelmarprint', (239, 68, 68)), ('ytprint', (37, 99, 235)), ('', (16, 150, 120))):
    tag = '_' + name if name else ''
    logo(P('logo%s_uninst.png' % tag), colour, True)
    logo(P('logo_nomargin%s_uninst.png' % tag), colour, False)

grey = (107, 107, 107)
icon(P('title_min.png'), 16, line(4, 8, 12, 8, 1.4), grey)
cross = lambda c: (lambda u, v: line(4, 4, 12, 12, 1.4)(u, v) or line(12, 4, 4, 12, 1.4)(u, v))
icon(P('title_close.png'), 16, cross(grey), grey)
icon(P('title_close_hover.png'), 16, cross(None), (255, 255, 255))
def dot(c, inner=None):
    def px(x, y):
        a = cover(lambda u, v: (u - 6) ** 2 + (v - 6) ** 2 <= 30, x, y)
        col = (*c, int(255 * a))
        if inner and inner(x + .5, y + .5):
            col = (80, 40, 30, int(255 * a))
        return col
    return px
png(P('mac_close.png'), 12, 12, dot((255, 95, 87)))
png(P('mac_close_hover.png'), 12, 12, dot((255, 95, 87), lambda u, v: line(4, 4, 8, 8, 1.2)(u, v) or line(8, 4, 4, 8, 1.2)(u, v)))
png(P('mac_min.png'), 12, 12, dot((254, 188, 46)))
png(P('mac_min_hover.png'), 12, 12, dot((254, 188, 46), line(3.5, 6, 8.5, 6, 1.2)))
def refresh(u, v):
    a = math.degrees(math.atan2(v - 8, u - 8)) % 360
    arc = ring(8, 8, 4.6, 6.4)(u, v) and not (300 <= a <= 360)
    tip = v <= 8 and u >= 10 and u <= 16 and (u - 10) + (8 - v) <= 6 and v >= 2
    return arc or tip
icon(P('refresh.png'), 16, refresh, (51, 51, 51))
for n, c, glyph in (('info', (59, 130, 246), 'i'), ('tip', (16, 150, 120), 'i'), ('warning', (245, 158, 11), '!'),
                    ('error', (239, 68, 68), 'x')):
    def px(x, y, c=c, glyph=glyph):
        a = cover(lambda u, v: (u - 11) ** 2 + (v - 11) ** 2 <= 110, x, y)
        if glyph == 'x':
            g = lambda u, v: line(7, 7, 15, 15, 2.2)(u, v) or line(15, 7, 7, 15, 2.2)(u, v)
        elif glyph == '!':
            g = lambda u, v: line(11, 5, 11, 13, 2.4)(u, v) or (u - 11) ** 2 + (v - 16.5) ** 2 <= 2
        else:
            g = lambda u, v: line(11, 9.5, 11, 17, 2.4)(u, v) or (u - 11) ** 2 + (v - 6) ** 2 <= 2
        t = cover(g, x, y)
        return blend((*c, int(255 * a)), (255, 255, 255, int(255 * a)), t)
    png(P('msg_%s.png' % n), 22, 22, px)
