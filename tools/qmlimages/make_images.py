#!/usr/bin/env python3
"""Draws the interface's pictures (plain shapes of our own) into pelk/qml/image.

Run again after changing a row; the PNGs are committed so the build needs no Python.
"""
import math, os, struct, sys, zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pelk", "qml", "image")

def rgba(h):
    h = h.lstrip("#")
    if len(h) == 6: h += "FF"
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4, 6))

def png(path, w, h, px):
    raw = b"".join(b"\0" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f: f.write(data)

class Canvas:
    def __init__(s, w, h): s.w, s.h, s.px = w, h, bytearray(w * h * 4)
    def put(s, x, y, c, a=1.0):
        if 0 <= x < s.w and 0 <= y < s.h and a > 0:
            i = (y * s.w + x) * 4
            sa = c[3] / 255 * a; da = s.px[i + 3] / 255
            oa = sa + da * (1 - sa)
            if oa <= 0: return
            for k in range(3): s.px[i + k] = int((c[k] * sa + s.px[i + k] * da * (1 - sa)) / oa)
            s.px[i + 3] = int(oa * 255)
    def shape(s, inside, c):
        # 4x4 supersampling for smooth edges
        for y in range(s.h):
            for x in range(s.w):
                n = sum(inside(x + (i + .5) / 4, y + (j + .5) / 4) for i in range(4) for j in range(4))
                if n: s.put(x, y, c, n / 16)
    def circle(s, cx, cy, r, c): s.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)
    def ring(s, cx, cy, r, t, c): s.shape(lambda x, y: (r - t) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)
    def rrect(s, x0, y0, x1, y1, r, c):
        def ins(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1): return False
            qx = min(max(x, x0 + r), x1 - r); qy = min(max(y, y0 + r), y1 - r)
            return (x - qx) ** 2 + (y - qy) ** 2 <= r * r
        s.shape(ins, c)
    def line(s, ax, ay, bx, by, t, c):
        def ins(x, y):
            dx, dy = bx - ax, by - ay; L = dx * dx + dy * dy or 1
            u = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / L))
            return (x - ax - u * dx) ** 2 + (y - ay - u * dy) ** 2 <= (t / 2) ** 2
        s.shape(ins, c)
    def poly(s, pts, c):
        def ins(x, y):
            n, inside = len(pts), False
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa: inside = not inside
            return inside
        s.shape(ins, c)
    def save(s, name): png(os.path.join(OUT, name), s.w, s.h, s.px)

ACCENT, GREY, DARK, WHITE = rgba("#FF8F6C"), rgba("#A7A7A7"), rgba("#32333C"), rgba("#FFFFFF")

def badge(name, size, color, glyph):
    c = Canvas(size, size); m = size / 2
    c.circle(m, m, m - .5, color)
    g = WHITE
    if glyph == "check": c.line(m * .5, m, m * .85, m * 1.35, size * .12, g); c.line(m * .85, m * 1.35, m * 1.5, m * .65, size * .12, g)
    elif glyph == "bang": c.line(m, m * .45, m, m * 1.1, size * .13, g); c.circle(m, m * 1.45, size * .07, g)
    elif glyph == "info": c.circle(m, m * .55, size * .07, g); c.line(m, m * .85, m, m * 1.5, size * .13, g)
    elif glyph == "cross": c.line(m * .6, m * .6, m * 1.4, m * 1.4, size * .12, g); c.line(m * 1.4, m * .6, m * .6, m * 1.4, size * .12, g)
    elif glyph == "dots":
        for k in (-1, 0, 1): c.circle(m + k * m * .45, m, size * .07, g)
    elif glyph == "arrow": c.line(m, m * 1.45, m, m * .55, size * .12, g); c.line(m * .6, m * .95, m, m * .55, size * .12, g); c.line(m * 1.4, m * .95, m, m * .55, size * .12, g)
    elif glyph == "dash": c.line(m * .55, m, m * 1.45, m, size * .13, g)
    c.save(name)

def printer(name, w, h, body, adf, flatbed, accent):
    c = Canvas(w, h)
    top = h * (.28 if adf else .38)
    c.rrect(w * .1, top, w * .9, h * .82, w * .06, body)
    c.rrect(w * .22, h * .7, w * .78, h * .92, w * .03, rgba("#FFFFFF"))
    c.rrect(w * .22, h * .7, w * .78, h * .74, 1, rgba("#D8DADC"))
    if flatbed or adf: c.rrect(w * .12, top - h * .07, w * .88, top + h * .02, w * .03, rgba("#C8CACD"))
    if adf: c.rrect(w * .2, h * .12, w * .8, top - h * .05, w * .03, rgba("#B8BBBF"))
    c.circle(w * .78, top + h * .12, w * .035, accent)
    c.rrect(w * .18, top + h * .1, w * .5, top + h * .15, 2, rgba("#8A8D93"))
    c.save(name)

def main():
    # brand logos: a printer glyph in a rounded tile; with and without margin
    for key, col in (("group", "#3D7BE0"), ("print", "#FF8F6C"), ("yt", "#2FA37A")):
        for margin, suffix in ((8, "margin"), (0, "nomargin")):
            c = Canvas(64, 64)
            c.rrect(margin, margin, 64 - margin, 64 - margin, 12 - margin / 2, rgba(col))
            c.rrect(18 + margin / 3, 26, 46 - margin / 3, 42, 3, WHITE)
            c.rrect(24, 18 + margin / 3, 40, 27, 1, WHITE)
            c.rrect(24, 38, 40, 48 - margin / 3, 1, rgba("#E8E8E8"))
            c.save(f"logo/app_{key}_{suffix}.png")
    for n, col, g in (("ready", "#14C51B", "check"), ("busy", "#3D7BE0", "dots"), ("error", "#F94B4B", "bang"),
                      ("updating", "#8A5CF6", "arrow"), ("offline", "#A7A7A7", "dash")):
        badge(f"status/{n}.png", 32, rgba(col), g)
    for n, col, g in (("info", "#0C5FE6", "info"), ("warning", "#ED9050", "bang"), ("error", "#E60C0C", "cross"),
                      ("tip", "#FF8F6C", "info"), ("notice", "#ED9050", "bang")):
        badge(f"msg/{n}.png", 44, rgba(col), g)
    for n, col in (("usb", "#8A8D93"), ("usb_checked", "#FF8F6C")):
        c = Canvas(32, 32); cl = rgba(col)
        c.line(16, 6, 16, 26, 3, cl); c.poly([(16, 2), (11, 8), (21, 8)], cl)
        c.line(16, 18, 9, 13, 2.5, cl); c.line(16, 21, 23, 16, 2.5, cl); c.circle(9, 12, 2.5, cl); c.rrect(21, 13, 26, 17, 1, cl)
        c.circle(16, 27, 3, cl); c.save(f"connection/{n}.png")
    for n, col in (("wifi", "#8A8D93"), ("wifi_checked", "#FF8F6C")):
        c = Canvas(32, 32); cl = rgba(col)
        for r in (13, 9, 5):
            c.shape(lambda x, y, r=r: (r - 2.4) ** 2 <= (x - 16) ** 2 + (y - 25) ** 2 <= r * r and y < 25 - abs(x - 16) * .6, cl)
        c.circle(16, 25, 2.2, cl); c.save(f"connection/{n}.png")
    c = Canvas(32, 32); c.rrect(10, 4, 22, 28, 3, rgba("#32333C")); c.rrect(12, 14, 20, 26, 2, rgba("#14C51B")); c.save("status/toner.png")
    # product pictures
    pics = [("printer_sfp", "#F4F5F7", False, False), ("printer_sfp_r72_grey", "#B9BCC2", False, False),
            ("printer_mfp_flatbed", "#F4F5F7", False, True), ("printer_mfp_adf", "#F4F5F7", True, True),
            ("printer_r72_mfp_adf_white", "#FAFAFA", True, True), ("printer_r72_mfp_adf_grey", "#9EA2A8", True, True),
            ("printer_r72_mfp_white", "#FAFAFA", False, True), ("printer_r72_mfp_grey", "#9EA2A8", False, True),
            ("printer_r5", "#E9ECF2", True, True), ("printer_r6", "#DCE3EE", False, True),
            ("printer_kc61", "#FFF3EC", False, True), ("printer_ks61", "#FFF3EC", False, False), ("printer_kc62", "#FBE7DC", True, True)]
    for n, body, adf, flat in pics:
        printer(f"printer/{n}.png", 140, 140, rgba(body), adf, flat, ACCENT)
    # guide pictures (copy, scan, help centre)
    for n in ("open_cover", "open_cover_idcopy", "open_cover_adf", "idcopy_front", "idcopy_back", "nin1_1", "nin1_2", "nin1_3",
              "duplex_a", "duplex_b", "help_r5", "help_r6", "help_kc61", "help_ks61", "help_kc62"):
        c = Canvas(200, 120); c.rrect(0, 0, 199, 119, 10, rgba("#F1F3F5"))
        c.rrect(40, 40, 160, 100, 8, rgba("#D8DADC")); c.rrect(60, 20, 140, 50, 4, WHITE)
        c.circle(150, 30, 10, ACCENT); c.save(f"guide/{n}.png")
    # window buttons
    for n, col in (("close", "#6B6B6B"), ("close_hover", "#FFFFFF")):
        c = Canvas(24, 24); c.line(7, 7, 17, 17, 2, rgba(col)); c.line(17, 7, 7, 17, 2, rgba(col)); c.save(f"window/{n}.png")
    for n, col in (("min", "#6B6B6B"), ("min_hover", "#32333C")):
        c = Canvas(24, 24); c.line(7, 12, 17, 12, 2, rgba(col)); c.save(f"window/{n}.png")
    for n, col in (("mac_close", "#F94B4B"), ("mac_min", "#FFB200")):
        for hov in (False, True):
            c = Canvas(24, 24); c.circle(12, 12, 11, rgba(col))
            if hov: c.line(8, 12, 16, 12, 2, rgba("#5A2A10"))
            c.save(f"window/{n}{'_hover' if hov else ''}.png")
    # check, radio, switch states
    for st, col, fill in (("normal", "#D1D3D6", False), ("hover", "#FF8F6C", False), ("checked", "#FF8F6C", True),
                          ("disabled", "#E4E4E4", False), ("checked_disabled", "#FFC7B5", True), ("checked_hover", "#E58061", True)):
        c = Canvas(44, 44)
        if fill:
            c.rrect(2, 2, 42, 42, 8, rgba(col)); c.line(12, 23, 19, 30, 4, WHITE); c.line(19, 30, 32, 15, 4, WHITE)
        else:
            c.rrect(2, 2, 42, 42, 8, rgba(col)); c.rrect(5, 5, 39, 39, 6, WHITE)
        c.save(f"check/{st}.png")
        c = Canvas(44, 44); c.circle(22, 22, 20, rgba(col)); c.circle(22, 22, 16, WHITE)
        if fill: c.circle(22, 22, 9, rgba(col))
        c.save(f"radio/{st}.png")
    for n, pts in (("arrow_down", [(8, 14), (24, 14), (16, 22)]), ("arrow_right", [(13, 8), (13, 24), (21, 16)]),
                   ("arrow_left", [(19, 8), (19, 24), (11, 16)])):
        c = Canvas(32, 32); c.poly(pts, rgba("#6B6B6B")); c.save(f"arrow/{n}.png")
    for n, col in (("page_left", "#FF8F6C"), ("page_right", "#FF8F6C"), ("page_left_disabled", "#D1D3D6"), ("page_right_disabled", "#D1D3D6")):
        c = Canvas(48, 48); c.circle(24, 24, 23, rgba(col))
        pts = [(28, 14), (28, 34), (17, 24)] if "left" in n else [(20, 14), (20, 34), (31, 24)]
        c.poly(pts, WHITE); c.save(f"arrow/{n}.png")
    for n, col in (("eye_open", "#6B6B6B"), ("eye_closed", "#A7A7A7")):
        c = Canvas(32, 32)
        c.shape(lambda x, y: ((x - 16) / 13) ** 2 + ((y - 16) / 7.5) ** 2 <= 1 and ((x - 16) / 10.5) ** 2 + ((y - 16) / 5) ** 2 >= 1, rgba(col))
        c.circle(16, 16, 3.5, rgba(col))
        if "closed" in n: c.line(6, 26, 26, 6, 2.4, rgba(col))
        c.save(f"input/{n}.png")
    for n, col in (("minus", "#6B6B6B"), ("minus_hover", "#FF8F6C"), ("minus_disabled", "#D1D3D6"),
                   ("plus", "#6B6B6B"), ("plus_hover", "#FF8F6C"), ("plus_disabled", "#D1D3D6")):
        c = Canvas(32, 32); c.ring(16, 16, 14, 2, rgba(col)); c.line(9, 16, 23, 16, 2.4, rgba(col))
        if n.startswith("plus"): c.line(16, 9, 16, 23, 2.4, rgba(col))
        c.save(f"input/{n}.png")
    for n, col in (("loading_light", "#FFFFFF"), ("loading_dark", "#FF8F6C")):
        c = Canvas(92, 92)
        for k in range(8):
            a = k * math.pi / 4
            c.circle(46 + 32 * math.cos(a), 46 + 32 * math.sin(a), 4 + k * .9, rgba(col[:7] + "%02X" % (60 + k * 24)))
        c.save(f"loading/{n}.png")
    # tab icons: all devices, add device, help, settings; normal / hover / checked
    for st, col in (("normal", "#6B6B6B"), ("hover", "#32333C"), ("checked", "#FF8F6C")):
        cl = rgba(col)
        c = Canvas(40, 40); c.rrect(6, 12, 34, 30, 4, cl); c.rrect(12, 6, 28, 13, 2, cl); c.rrect(12, 26, 28, 34, 2, rgba("#FFFFFF")); c.save(f"tab/alldevice_{st}.png")
        c = Canvas(40, 40); c.ring(20, 20, 16, 3, cl); c.line(20, 11, 20, 29, 3, cl); c.line(11, 20, 29, 20, 3, cl); c.save(f"tab/adddevice_{st}.png")
        c = Canvas(40, 40); c.ring(20, 20, 16, 3, cl); c.circle(20, 28, 2, cl); c.line(20, 24, 20, 20, 3, cl); c.ring(20, 15, 5, 2.5, cl); c.save(f"tab/help_{st}.png")
        c = Canvas(40, 40)
        for k in range(8):
            a = k * math.pi / 4; c.line(20, 20, 20 + 15 * math.cos(a), 20 + 15 * math.sin(a), 5, cl)
        c.circle(20, 20, 11, cl); c.circle(20, 20, 5, rgba("#FFFFFF")); c.save(f"tab/setting_{st}.png")
    badge("tab/find_new.png", 36, rgba("#F94B4B"), "arrow")
    c = Canvas(32, 32); c.poly([(4, 6), (9, 6), (12, 20), (26, 20), (28, 10), (10, 10)], rgba("#FF8F6C")); c.circle(13, 25, 2.5, rgba("#FF8F6C")); c.circle(24, 25, 2.5, rgba("#FF8F6C")); c.save("misc/shopping.png")
    badge("misc/tips.png", 24, rgba("#A7A7A7"), "info")
    c = Canvas(64, 32); c.rrect(0, 0, 63, 31, 6, rgba("#CC32333C")); c.save("misc/tooltip_bg.png")
    for n, col in (("video", "#717171"), ("video_hover", "#027BFF")):
        c = Canvas(32, 32); c.rrect(3, 7, 29, 25, 4, rgba(col)); c.poly([(13, 11), (13, 21), (21, 16)], WHITE); c.save(f"misc/{n}.png")
    for n, col in (("document", "#717171"), ("document_hover", "#027BFF")):
        c = Canvas(32, 32); c.rrect(7, 3, 25, 29, 3, rgba(col)); [c.line(11, y, 21, y, 2, WHITE) for y in (11, 16, 21)]; c.save(f"misc/{n}.png")
    # guide animations: one still frame per language, in each brand's folder
    for folder in ("Video_olvarin", "Video_tvark"):
        for lang in ("English", "SimplifiedChinese"):
            c = Canvas(160, 100); c.rrect(0, 0, 159, 99, 8, rgba("#F1F3F5")); c.circle(80, 50, 24, ACCENT)
            c.poly([(72, 38), (72, 62), (92, 50)], WHITE); c.save(f"{folder}/{lang}/guide.png")

if __name__ == "__main__":
    main()
