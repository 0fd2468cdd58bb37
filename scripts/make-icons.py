#!/usr/bin/env python3
"""Draws the program's small toolbar, menu and generic icons as 64 x 64 PNG files
into resources/, and the application's icon at the desktop's icon sizes into
resources/icons/hicolor/<N>x<N>/apps/ (installed into the icon theme). Simple
shapes, supersampled for smooth edges; run again after changing a shape (the
PNGs are committed)."""
import math, os, struct, zlib

SIZE, SAMPLES = 64, 4

APP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_ICON_NAME = 'com.varnocksoftware.Quillfin.png'

def png(path, pixels):
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', len(pixels[0]), len(pixels), 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

# Shapes: functions of (x, y) in 0..1 returning True inside.
def circle(cx, cy, r): return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def ring(cx, cy, r, w): return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def rect(l, t, r, b): return lambda x, y: l <= x <= r and t <= y <= b
def poly(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside
def line(x1, y1, x2, y2, w):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= w / 2
    return inside
def arrow(cx, top, bottom, w):
    return [rect(cx - w / 2, top, cx + w / 2, bottom - 0.2),
            poly([(cx - 0.25, bottom - 0.25), (cx + 0.25, bottom - 0.25), (cx, bottom)])]

BLUE, DARK, GREEN, ORANGE, GREY, WHITE, SKY = (40, 110, 200), (50, 50, 60), (60, 160, 80), (230, 140, 40), (130, 130, 140), (255, 255, 255), (150, 200, 240)

ICONS = {
    'Search': [(DARK, [ring(0.42, 0.42, 0.3, 0.08), line(0.62, 0.62, 0.9, 0.9, 0.12)])],
    'Grab': [(BLUE, arrow(0.5, 0.08, 0.78, 0.2)), (DARK, [rect(0.12, 0.84, 0.88, 0.92)])],
    'GrabQuickly': [(ORANGE, [poly([(0.58, 0.04), (0.22, 0.55), (0.46, 0.55), (0.38, 0.96), (0.78, 0.4), (0.54, 0.4)])])],
    'DownloadOne': [(GREY, [poly([(0.2, 0.06), (0.64, 0.06), (0.8, 0.22), (0.8, 0.94), (0.2, 0.94)])]),
                    (WHITE, [rect(0.26, 0.12, 0.6, 0.88)]), (GREEN, arrow(0.5, 0.2, 0.82, 0.14))],
    'PictureFrame': [(DARK, [rect(0.06, 0.14, 0.94, 0.86)]), (SKY, [rect(0.14, 0.22, 0.86, 0.78)]),
                     (GREEN, [poly([(0.14, 0.78), (0.4, 0.42), (0.6, 0.66), (0.72, 0.52), (0.86, 0.78)])]),
                     (ORANGE, [circle(0.7, 0.34, 0.07)])],
    'Pause': [(DARK, [rect(0.22, 0.14, 0.42, 0.86), rect(0.58, 0.14, 0.78, 0.86)])],
    'Quillfin': [(BLUE, [poly([(0.08, 0.5), (0.3, 0.3), (0.62, 0.26), (0.82, 0.4), (0.82, 0.6), (0.62, 0.74), (0.3, 0.7)]),
                         poly([(0.78, 0.5), (0.98, 0.28), (0.98, 0.72)]), poly([(0.4, 0.3), (0.58, 0.06), (0.6, 0.28)])]),
                 (WHITE, [circle(0.26, 0.46, 0.05), line(0.4, 0.62, 0.68, 0.38, 0.04)])],
    'Preferences': [(GREY, [circle(0.5, 0.5, 0.32)] + [rect(0.44, 0.04, 0.56, 0.96), rect(0.04, 0.44, 0.96, 0.56),
                     line(0.18, 0.18, 0.82, 0.82, 0.12), line(0.18, 0.82, 0.82, 0.18, 0.12)]),
                    (WHITE, [circle(0.5, 0.5, 0.14)])],
    'Folder': [(SKY, [rect(0.06, 0.16, 0.44, 0.3), rect(0.06, 0.24, 0.94, 0.86)]), (BLUE, [rect(0.06, 0.36, 0.94, 0.86)])],
    'InternetLocation': [(BLUE, [circle(0.5, 0.5, 0.42)]),
                         (WHITE, [ring(0.5, 0.5, 0.42, 0.04), rect(0.08, 0.48, 0.92, 0.52), rect(0.48, 0.08, 0.52, 0.92),
                                  lambda x, y: abs(((x - 0.5) / 0.2) ** 2 + ((y - 0.5) / 0.42) ** 2 - 1) < 0.12])],
    'Document': [(GREY, [poly([(0.18, 0.04), (0.62, 0.04), (0.84, 0.26), (0.84, 0.96), (0.18, 0.96)])]),
                 (WHITE, [poly([(0.22, 0.08), (0.6, 0.08), (0.8, 0.28), (0.8, 0.92), (0.22, 0.92)])]),
                 (GREY, [poly([(0.6, 0.08), (0.8, 0.28), (0.6, 0.28)])])],
}

def render(layers, size=SIZE):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = (px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size
                    colour = None
                    for fill, shapes in layers:
                        if any(shape(x, y) for shape in shapes):
                            colour = fill
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = SAMPLES * SAMPLES
            row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows

if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    for name, layers in ICONS.items():
        png(os.path.join(out, name + '.png'), render(layers))
    for size in APP_ICON_SIZES:
        folder = os.path.join(out, 'icons', 'hicolor', '%dx%d' % (size, size), 'apps')
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, APP_ICON_NAME), render(ICONS['Quillfin'], size))
