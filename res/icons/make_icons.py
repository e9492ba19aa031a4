#!/usr/bin/env python3
"""Draws Pelitravion's icons and writes them as .ico files next to this script.

Every picture is built from signed-distance shapes: a shape is a function
giving, for a point, its distance to the outline (negative inside).  A pixel
far from any outline is simply inside or outside; pixels near an outline are
supersampled, which gives clean anti-aliased edges without any imaging library.

Each .ico holds one 32-bit image stored as a PNG (RGBA, 8 bits a channel),
the compressed form the icon format has allowed since Windows Vista: it keeps
the program file small (a 128 x 128 image is 64 KiB as a bitmap, about 20 KiB
as a PNG).  encode_ico still writes the classic DIB layout for comparison.
The output depends only on this file, so running it again reproduces the
committed icons byte for byte.

Usage:
    python3 make_icons.py                 # write the .ico files
    python3 make_icons.py --preview DIR   # also write PNG previews to DIR
"""

import argparse
import math
import os
import struct
import zlib

SUPERSAMPLE = 6          # samples per axis for pixels that straddle an edge
EDGE_MARGIN = 1.5        # beyond this distance (px) a pixel is taken as solid

# --------------------------------------------------------------------------
# Shapes
# --------------------------------------------------------------------------


class Shape:
    """A region given by a signed distance function and a bounding box.

    The distance only needs to be a lower bound on the true distance far from
    the outline (min/max combinations keep that property); near the outline
    the sign is what matters, because those pixels get supersampled.
    """

    def __init__(self, sdf, box):
        self.sdf = sdf
        self.box = box   # (x0, y0, x1, y1) in pixel units, may be generous

    def __and__(self, other):
        a, b = self.sdf, other.sdf
        box = (max(self.box[0], other.box[0]), max(self.box[1], other.box[1]),
               min(self.box[2], other.box[2]), min(self.box[3], other.box[3]))
        return Shape(lambda x, y: max(a(x, y), b(x, y)), box)

    def __or__(self, other):
        a, b = self.sdf, other.sdf
        box = (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
               max(self.box[2], other.box[2]), max(self.box[3], other.box[3]))
        return Shape(lambda x, y: min(a(x, y), b(x, y)), box)

    def __sub__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.box)

    def grow(self, r):
        """Offset the outline outwards by r (negative shrinks); rounds corners."""
        f = self.sdf
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: f(x, y) - r,
                     (x0 - r, y0 - r, x1 + r, y1 + r))

    def border(self, w):
        """The band of width w just inside the outline."""
        f = self.sdf
        h = w / 2.0
        return Shape(lambda x, y: abs(f(x, y) + h) - h, self.box)

    def move(self, dx, dy):
        f = self.sdf
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: f(x - dx, y - dy),
                     (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r,
                 (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, w):
    h = w / 2.0
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - h,
                 (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return Shape(sdf, (x0, y0, x1, y1))


def _segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else ((x - ax) * dx + (y - ay) * dy) / length2
    t = min(1.0, max(0.0, t))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def line(ax, ay, bx, by, w):
    """A thick line segment with round caps."""
    h = w / 2.0
    return Shape(lambda x, y: _segment_distance(x, y, ax, ay, bx, by) - h,
                 (min(ax, bx) - h, min(ay, by) - h,
                  max(ax, bx) + h, max(ay, by) + h))


def polygon(points):
    """A filled simple polygon (exact distance, even-odd inside test)."""
    pts = list(points)
    n = len(pts)

    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    bx0, by0, bx1, by1 = min(xs), min(ys), max(xs), max(ys)

    def sdf(x, y):
        # Well outside the bounding box, the distance to the box is a cheap
        # lower bound and all the caller needs.
        gap = max(bx0 - x, x - bx1, by0 - y, y - by1)
        if gap > 2 * EDGE_MARGIN:
            return gap
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            best = min(best, _segment_distance(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * (bx - ax) / (by - ay):
                    inside = not inside
        return -best if inside else best
    return Shape(sdf, (bx0, by0, bx1, by1))


def regular_polygon(cx, cy, r, sides, rotation_deg=0.0):
    step = 2 * math.pi / sides
    rot = math.radians(rotation_deg)
    return polygon([(cx + r * math.cos(rot + i * step),
                     cy + r * math.sin(rot + i * step)) for i in range(sides)])


def arc(cx, cy, r, w, start_deg, sweep_deg):
    """A thick circular arc with round caps.

    Angles are in screen terms: 0 points right and positive sweeps go
    clockwise (y grows downwards).
    """
    h = w / 2.0
    a0 = math.radians(start_deg)
    a1 = math.radians(start_deg + sweep_deg)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]
    sweep = math.radians(sweep_deg)

    def sdf(x, y):
        dx, dy = x - cx, y - cy
        if (math.atan2(dy, dx) - a0) % (2 * math.pi) <= sweep:
            return abs(math.hypot(dx, dy) - r) - h
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - h
    return Shape(sdf, (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def half_plane(nx, ny, c):
    """Points with nx*x + ny*y >= c."""
    k = math.hypot(nx, ny)
    nx, ny, c = nx / k, ny / k, c / k
    return Shape(lambda x, y: c - (nx * x + ny * y), (-1e9, -1e9, 1e9, 1e9))


def _ellipse_distance(px, py, a, b):
    """Unsigned distance from (px, py) to the outline of an axis-aligned
    ellipse with semi-axes a, b centred at the origin (iterative closest
    point, converges in a few steps)."""
    px, py = abs(px), abs(py)
    tx = ty = math.sqrt(0.5)
    for _ in range(4):
        ex = (a * a - b * b) * tx ** 3 / a
        ey = (b * b - a * a) * ty ** 3 / b
        rx, ry = a * tx - ex, b * ty - ey
        qx, qy = px - ex, py - ey
        r = math.hypot(rx, ry)
        q = math.hypot(qx, qy) or 1e-12
        tx = min(1.0, max(0.0, (qx * r / q + ex) / a))
        ty = min(1.0, max(0.0, (qy * r / q + ey) / b))
        t = math.hypot(tx, ty) or 1e-12
        tx, ty = tx / t, ty / t
    return math.hypot(px - a * tx, py - b * ty)


def ellipse_ring(cx, cy, a, b, w, angle_deg=0.0):
    """The outline of an ellipse, w thick, with its a-axis turned by angle."""
    h = w / 2.0
    b = max(b, 0.02)        # a flat ellipse is a line; keep the maths finite
    ca, sa = math.cos(math.radians(angle_deg)), math.sin(math.radians(angle_deg))

    def sdf(x, y):
        dx, dy = x - cx, y - cy
        return _ellipse_distance(dx * ca + dy * sa, -dx * sa + dy * ca, a, b) - h
    m = max(a, b) + h
    return Shape(sdf, (cx - m, cy - m, cx + m, cy + m))


# --------------------------------------------------------------------------
# Circles drawn on a sphere (for the globes)
# --------------------------------------------------------------------------


class Globe:
    """Orthographic view of a sphere whose north pole leans towards the viewer
    by `tilt` degrees and which is spun by `spin` degrees about its axis.

    View coordinates: x right, y down, z towards the viewer."""

    def __init__(self, cx, cy, r, tilt, spin):
        self.cx, self.cy, self.r = cx, cy, r
        self.tilt = math.radians(tilt)
        self.spin = math.radians(spin)

    def to_view(self, v):
        """Globe (east, north, front) vector to view coordinates."""
        x, y, z = v
        cs, ss = math.cos(self.spin), math.sin(self.spin)
        x, z = x * cs + z * ss, -x * ss + z * cs
        ct, st = math.cos(self.tilt), math.sin(self.tilt)
        y, z = y * ct - z * st, y * st + z * ct
        return (x, -y, z)

    def circle_on_sphere(self, normal, offset, w, front=True):
        """The visible (or hidden) half of the circle where the plane
        normal . p = offset * r cuts the sphere, as a stroke w thick."""
        nx, ny, nz = self.to_view(normal)
        rho = self.r * math.sqrt(max(0.0, 1.0 - offset * offset))
        ccx = self.cx + offset * self.r * nx
        ccy = self.cy + offset * self.r * ny
        ccz = offset * self.r * nz
        nxy = math.hypot(nx, ny)
        if nxy < 1e-9:
            ux, uy = 1.0, 0.0
        else:
            ux, uy = -ny / nxy, nx / nxy
        # v = n x u, with u = (ux, uy, 0)
        vx, vy, vz = -nz * uy, nz * ux, nx * uy - ny * ux
        stroke = ellipse_ring(ccx, ccy, rho, rho * abs(nz), w,
                              math.degrees(math.atan2(uy, ux)))
        vxy2 = vx * vx + vy * vy
        if vxy2 < 1e-12:
            # Seen edge-on or face-on: the whole circle is on one side.
            return stroke if (ccz >= 0) == front else None
        # A point on the circle is in front when
        #   ccz + vz * ((P - C) . v_xy) / |v_xy|^2 > 0,
        # which is a half-plane in the picture.
        k = vz / vxy2
        side = half_plane(k * vx, k * vy, k * (vx * ccx + vy * ccy) - ccz)
        if not front:
            side = half_plane(-k * vx, -k * vy, -(k * (vx * ccx + vy * ccy) - ccz))
        return stroke & side

    def meridian(self, lon_deg, w, front=True):
        lam = math.radians(lon_deg)
        return self.circle_on_sphere((math.cos(lam), 0.0, -math.sin(lam)), 0.0,
                                     w, front)

    def parallel(self, lat_deg, w, front=True):
        return self.circle_on_sphere((0.0, 1.0, 0.0),
                                     math.sin(math.radians(lat_deg)), w, front)

    def point(self, lat_deg, lon_deg):
        """View position (x, y, z) of a point on the surface."""
        la, lo = math.radians(lat_deg), math.radians(lon_deg)
        x, y, z = self.to_view((math.cos(la) * math.sin(lo), math.sin(la),
                                math.cos(la) * math.cos(lo)))
        return (self.cx + x * self.r, self.cy + y * self.r, z)


# --------------------------------------------------------------------------
# Paint
# --------------------------------------------------------------------------


def rgb(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, alpha)


def _mix(stops, t):
    t = min(1.0, max(0.0, t))
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            f = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return stops[-1][1]


def linear(x0, y0, x1, y1, stops):
    """Gradient along the line from (x0, y0) to (x1, y1); stops are
    (position 0..1, colour)."""
    dx, dy = x1 - x0, y1 - y0
    l2 = dx * dx + dy * dy
    return lambda x, y: _mix(stops, ((x - x0) * dx + (y - y0) * dy) / l2)


def radial(cx, cy, r, stops):
    return lambda x, y: _mix(stops, math.hypot(x - cx, y - cy) / r)


# --------------------------------------------------------------------------
# Canvas
# --------------------------------------------------------------------------


class Canvas:
    """Premultiplied RGBA floats, composited with 'source over'."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)

    def _coverage(self, sdf, x, y):
        d = sdf(x + 0.5, y + 0.5)
        if d >= EDGE_MARGIN:
            return 0.0
        if d <= -EDGE_MARGIN:
            return 1.0
        n = SUPERSAMPLE
        hits = 0
        for j in range(n):
            sy = y + (j + 0.5) / n
            for i in range(n):
                if sdf(x + (i + 0.5) / n, sy) < 0:
                    hits += 1
        return hits / float(n * n)

    def fill(self, shape, paint, opacity=1.0, blur=0.0):
        """Paint a shape with a colour or a paint function.  With blur > 0 the
        edge fades over that many pixels instead (for soft shadows)."""
        if shape is None:
            return
        if not callable(paint):
            colour = paint
            paint = lambda x, y: colour
        x0, y0, x1, y1 = shape.box
        pad = blur + 1
        xa, ya = max(0, int(math.floor(x0 - pad))), max(0, int(math.floor(y0 - pad)))
        xb = min(self.w, int(math.ceil(x1 + pad)))
        yb = min(self.h, int(math.ceil(y1 + pad)))
        sdf, px, w = shape.sdf, self.px, self.w
        for y in range(ya, yb):
            for x in range(xa, xb):
                if blur > 0:
                    d = sdf(x + 0.5, y + 0.5)
                    t = min(1.0, max(0.0, 0.5 - d / blur))
                    cov = t * t * (3 - 2 * t)
                else:
                    cov = self._coverage(sdf, x, y)
                if cov <= 0.0:
                    continue
                r, g, b, a = paint(x + 0.5, y + 0.5)
                a *= cov * opacity
                if a <= 0.0:
                    continue
                i = (y * w + x) * 4
                k = 1.0 - a
                px[i] = r * a + px[i] * k
                px[i + 1] = g * a + px[i + 1] * k
                px[i + 2] = b * a + px[i + 2] * k
                px[i + 3] = a + px[i + 3] * k

    def mirrored(self):
        """A left-right mirror image of this canvas."""
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                s = (y * self.w + self.w - 1 - x) * 4
                d = (y * self.w + x) * 4
                out.px[d:d + 4] = self.px[s:s + 4]
        return out

    def rgba_rows(self):
        """Straight-alpha 8-bit RGBA, top row first, as a list of bytes rows.
        Fully transparent pixels come out as 0,0,0,0."""
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                i = (y * self.w + x) * 4
                a = min(1.0, self.px[i + 3])
                a8 = int(a * 255 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(self.px[i + c] / a * 255 + 0.5))
                             for c in range(3))
                row.append(a8)
            rows.append(bytes(row))
        return rows


# --------------------------------------------------------------------------
# Palette and shared styling
# --------------------------------------------------------------------------

WHITE = rgb("#ffffff")
BLUE = [(0.0, rgb("#7cc4ff")), (0.5, rgb("#2f8ae6")), (1.0, rgb("#1859b4"))]
BLUE_EDGE = rgb("#0f3d80")
GREEN = [(0.0, rgb("#9be36f")), (0.5, rgb("#45b33a")), (1.0, rgb("#24822a"))]
GREEN_EDGE = rgb("#15571b")
RED = [(0.0, rgb("#ff8a7a")), (0.5, rgb("#e2382b")), (1.0, rgb("#a91d16"))]
RED_EDGE = rgb("#6e0f0b")
OCEAN = [(0.0, rgb("#a6e4ff")), (0.35, rgb("#46a8ec")), (0.8, rgb("#1d62c0")),
         (1.0, rgb("#154a9c"))]
LAND = [(0.0, rgb("#b8ef7a")), (0.6, rgb("#56b945")), (1.0, rgb("#2f8a34"))]
ORANGE = [(0.0, rgb("#ffd36b")), (1.0, rgb("#f28a1c"))]
ORANGE_EDGE = rgb("#a4520c")
SHADOW = rgb("#000000", 0.35)


def solid_with_edge(c, shape, stops, edge, edge_w, y0, y1):
    """The house style for toolbar glyphs: a soft drop shadow, a vertical
    gradient body, a thin darker outline and a faint gloss on the top half."""
    c.fill(shape.move(0, 0.8), SHADOW, opacity=0.6, blur=1.6)
    c.fill(shape, linear(0, y0, 0, y1, stops))
    c.fill(shape.border(edge_w), edge)
    gloss = shape.grow(-edge_w) & half_plane(0, -1, -(y0 + (y1 - y0) * 0.48))
    c.fill(gloss, linear(0, y0, 0, (y0 + y1) / 2,
                         [(0.0, rgb("#ffffff", 0.45)), (1.0, rgb("#ffffff", 0.08))]))


# --------------------------------------------------------------------------
# The icons
# --------------------------------------------------------------------------


def draw_globe(c, cx, cy, r, line_w, tilt=22.0, spin=-12.0, land=False):
    """A shaded globe with meridians and parallels (and optionally land)."""
    g = Globe(cx, cy, r, tilt, spin)
    disc = circle(cx, cy, r)
    c.fill(disc.move(0, r * 0.05), SHADOW, opacity=0.55, blur=r * 0.12)
    c.fill(disc, radial(cx - r * 0.38, cy - r * 0.42, r * 1.45, OCEAN))
    inner = circle(cx, cy, r - line_w * 0.6)
    if land:
        draw_land(c, g, inner)
    grid = rgb("#ffffff", 0.8)
    faint = rgb("#ffffff", 0.18)
    for front, colour in ((False, faint), (True, grid)):
        for k in range(6):
            s = g.meridian(k * 30.0, line_w, front)
            if s is not None:
                c.fill(s & inner, colour)
        for lat in (-60, -30, 0, 30, 60):
            s = g.parallel(lat, line_w, front)
            if s is not None:
                c.fill(s & inner, colour)
    # Glossy highlight and the dark rim.
    c.fill(circle(cx - r * 0.35, cy - r * 0.4, r * 0.42) & disc,
           radial(cx - r * 0.35, cy - r * 0.4, r * 0.42,
                  [(0.0, rgb("#ffffff", 0.55)), (1.0, rgb("#ffffff", 0.0))]))
    c.fill(disc.border(max(1.0, r * 0.045)), BLUE_EDGE)
    return g


# Coarse coastlines as (longitude, latitude) loops.
CONTINENTS = [
    [(-165, 64), (-140, 70), (-95, 72), (-80, 64), (-62, 56), (-66, 45),
     (-76, 35), (-81, 26), (-97, 21), (-88, 16), (-78, 8), (-92, 15),
     (-106, 22), (-117, 32), (-124, 41), (-125, 50), (-138, 59), (-165, 56)],
    [(-78, 8), (-61, 10), (-50, 0), (-35, -6), (-40, -22), (-56, -35),
     (-68, -54), (-74, -42), (-71, -20), (-81, -5)],
    [(-17, 15), (-10, 30), (-6, 36), (-9, 43), (-2, 48), (6, 53), (10, 58),
     (22, 62), (32, 57), (42, 46), (35, 35), (32, 31), (43, 12), (51, 12),
     (40, -15), (32, -28), (20, -35), (12, -18), (9, 2), (-6, 5)],
    [(-52, 60), (-40, 60), (-22, 70), (-25, 80), (-50, 82), (-70, 78),
     (-58, 70)],
]


def draw_land(c, g, clip):
    """Continents projected onto the globe.  Coastline points on the far side
    are pulled out to the rim, which is where the near side ends anyway."""
    land = None
    for coast in CONTINENTS:
        pts = []
        for (lo0, la0), (lo1, la1) in zip(coast, coast[1:] + coast[:1]):
            for k in range(4):       # subdivide so edges follow the curvature
                t = k / 4.0
                x, y, z = g.point(la0 + (la1 - la0) * t, lo0 + (lo1 - lo0) * t)
                if z < 0:
                    dx, dy = x - g.cx, y - g.cy
                    k2 = g.r / (math.hypot(dx, dy) or 1.0)
                    x, y = g.cx + dx * k2, g.cy + dy * k2
                pts.append((x, y))
        s = polygon(pts).grow(0.6)
        land = s if land is None else land | s
    land = land & clip
    c.fill(land, radial(g.cx - g.r * 0.4, g.cy - g.r * 0.45, g.r * 1.5, LAND))
    c.fill(land.border(1.0), rgb("#1e6b2a", 0.6))


def icon_form_web():
    c = Canvas(128, 128)
    draw_globe(c, 64, 63, 57, 3.0)
    return c


def icon_app():
    c = Canvas(128, 128)
    # A browser window behind the globe: frame, tab strip with the front tab
    # joined to the page, an address bar and a few lines of text.
    win = rounded_rect(5, 8, 109, 98, 10)
    c.fill(win.move(0, 2), SHADOW, opacity=0.6, blur=4)
    c.fill(win, linear(0, 8, 0, 98, [(0.0, rgb("#4a6488")), (1.0, rgb("#26374f"))]))
    c.fill(win.border(1.2), rgb("#16233a"))
    strip_bottom = 31
    for x0, x1, active in ((14, 44, False), (64, 94, False), (38, 70, True)):
        tab = (polygon([(x0 - 3, strip_bottom + 3), (x0 + 3, 15), (x1 - 3, 15),
                        (x1 + 3, strip_bottom + 3)]).grow(2.5)
               & half_plane(0, -1, -strip_bottom - 0.5))
        if active:
            c.fill(tab, rgb("#f4f8fd"))
        else:
            c.fill(tab, linear(0, 13, 0, strip_bottom,
                               [(0.0, rgb("#a9bdd6")), (1.0, rgb("#8097b6"))]))
            c.fill(tab.border(1.0), rgb("#23344d"))
    page = rounded_rect(11, strip_bottom, 103, 92, 4)
    c.fill(page, linear(0, strip_bottom, 0, 92,
                        [(0.0, rgb("#f4f8fd")), (1.0, rgb("#cfdcec"))]))
    bar = rounded_rect(17, 36, 97, 45, 4.5)
    c.fill(bar, WHITE)
    c.fill(bar.border(1.0), rgb("#8ea3bf"))
    for y, x1 in ((52, 58), (60, 48), (68, 54), (76, 40)):
        c.fill(rounded_rect(18, y, x1, y + 4, 2), rgb("#a3b4cc"))
    # The globe in front of the window, circled by an orbit: the half of
    # the orbit above its long axis goes behind the globe.
    gx, gy, gr, tilt = 78, 82, 38, -22
    orbit = ellipse_ring(gx, gy, gr * 1.26, gr * 0.4, 5.0, tilt)
    nx, ny = math.sin(math.radians(tilt)), -math.cos(math.radians(tilt))
    far = half_plane(nx, ny, nx * gx + ny * gy)
    paint = linear(0, 50, 0, 116, ORANGE)
    c.fill((orbit & far), paint)
    c.fill((orbit & far).border(0.9), ORANGE_EDGE)
    draw_globe(c, gx, gy, gr, 2.2, spin=40.0, land=True)
    near = orbit - far
    c.fill(near.grow(1.5) & circle(gx, gy, gr), rgb("#0f2d60", 0.35), blur=1.5)
    c.fill(near, paint)
    c.fill(near.border(0.9), ORANGE_EDGE)
    return c


def icon_close():
    c = Canvas(32, 32)
    button = circle(16, 16, 13.5)
    solid_with_edge(c, button, RED, RED_EDGE, 1.1, 2.5, 29.5)
    cross = line(11, 11, 21, 21, 3.6) | line(21, 11, 11, 21, 3.6)
    c.fill(cross.move(0, 0.7), rgb("#6e0f0b", 0.5))
    c.fill(cross, WHITE)
    return c


def icon_add():
    c = Canvas(32, 32)
    plus = (rounded_rect(12, 3, 20, 29, 2.2) | rounded_rect(3, 12, 29, 20, 2.2))
    solid_with_edge(c, plus, GREEN, GREEN_EDGE, 1.1, 3, 29)
    return c


def icon_back():
    c = Canvas(32, 32)
    arrow = polygon([(3.5, 16), (15, 4.5), (15, 11), (28.5, 11),
                     (28.5, 21), (15, 21), (15, 27.5)]).grow(-0.6).grow(1.2)
    solid_with_edge(c, arrow, BLUE, BLUE_EDGE, 1.1, 4, 28)
    return c


def icon_forward():
    return icon_back().mirrored()


def icon_stop():
    c = Canvas(32, 32)
    octagon = regular_polygon(16, 16, 14.6, 8, 22.5).grow(-0.8).grow(0.8)
    solid_with_edge(c, octagon, RED, RED_EDGE, 1.1, 2, 30)
    c.fill(regular_polygon(16, 16, 12.6, 8, 22.5).border(1.4), rgb("#ffffff", 0.95))
    bar = rounded_rect(8.5, 13.5, 23.5, 18.5, 1.2)
    c.fill(bar.move(0, 0.7), rgb("#6e0f0b", 0.5))
    c.fill(bar, WHITE)
    return c


def icon_refresh():
    c = Canvas(32, 32)
    cx, cy, r, w = 16, 17.5, 9.2, 4.2
    end = 262.0                      # where the arrowhead sits (near the top)
    body = arc(cx, cy, r, w, -8, end + 8)
    # The head: base across the ring at the arc's end, tip along the
    # clockwise tangent.
    a = math.radians(end)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    rx, ry = math.cos(a), math.sin(a)         # outwards
    tx, ty = -math.sin(a), math.cos(a)        # clockwise direction
    half, length = 6.6, 7.6
    head = polygon([(px + rx * half - tx * 0.5, py + ry * half - ty * 0.5),
                    (px + tx * length, py + ty * length),
                    (px - rx * half - tx * 0.5, py - ry * half - ty * 0.5)])
    shape = body | head.grow(-0.5).grow(0.9)
    solid_with_edge(c, shape, GREEN, GREEN_EDGE, 1.1, 2, 28)
    return c


ICONS = [  # (file name, drawing function)
    ("app.ico", icon_app),
    ("form_web.ico", icon_form_web),
    ("toolbar_close.ico", icon_close),
    ("toolbar_add.ico", icon_add),
    ("back.ico", icon_back),
    ("forward.ico", icon_forward),
    ("stop.ico", icon_stop),
    ("refresh.ico", icon_refresh),
]


# --------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------


def encode_ico(w, h, rows):
    """One 32-bit image in an .ico: ICONDIR, one ICONDIRENTRY, then a
    BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom-up and
    the AND mask (1 = transparent), each mask row padded to 32 bits."""
    xor = bytearray()
    mask = bytearray()
    mask_stride = (w + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(w):
            r, g, b, a = row[x * 4:x * 4 + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    image_size = len(xor) + len(mask)
    dib = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, image_size,
                      0, 0, 0, 0) + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, 1, 32,
                        len(dib), 6 + 16)
    return header + entry + dib


def encode_ico_png(w, h, rows):
    """One 32-bit image in an .ico, stored as a PNG (RGBA, 8 bits a channel)
    the way the icon format allows since Windows Vista."""
    png = encode_png(w, h, rows)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, 1, 32,
                        len(png), 6 + 16)
    return header + entry + png


def decode_png(data):
    """Reads back what encode_png writes (one IDAT, no row filters)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    chunks, p = {}, 8
    while p < len(data):
        (length,) = struct.unpack_from(">I", data, p)
        tag, body = data[p + 4:p + 8], data[p + 8:p + 8 + length]
        if struct.unpack_from(">I", data, p + 8 + length)[0] != zlib.crc32(tag + body) & 0xFFFFFFFF:
            raise ValueError("bad CRC in %r" % tag)
        chunks[tag] = body
        p += 12 + length
    w, h, depth, colour, _, _, _ = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour) != (8, 6):
        raise ValueError("not 8-bit RGBA")
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + w * 4
    if len(raw) != stride * h or any(raw[y * stride] for y in range(h)):
        raise ValueError("bad image data")
    return w, h, [raw[y * stride + 1:(y + 1) * stride] for y in range(h)]


def decode_ico(data):
    """Reads back what encode_ico or encode_ico_png writes; returns
    (w, h, rgba rows top-first) and raises ValueError on anything
    inconsistent."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind, count) != (0, 1, 1):
        raise ValueError("bad ICONDIR")
    bw, bh, colours, _, planes, bpp, size, offset = struct.unpack_from(
        "<BBBBHHII", data, 6)
    w, h = bw or 256, bh or 256
    if colours != 0 or planes != 1 or bpp != 32:
        raise ValueError("bad ICONDIRENTRY")
    if offset + size != len(data):
        raise ValueError("image does not end the file")
    if data[offset:offset + 8] == b"\x89PNG\r\n\x1a\n":
        if decode_png(data[offset:])[:2] != (w, h):
            raise ValueError("PNG size disagrees with ICONDIRENTRY")
        return decode_png(data[offset:])
    (hdr, dw, dh, dplanes, dbpp, comp, _, _, _, _, _) = struct.unpack_from(
        "<IiiHHIIiiII", data, offset)
    if (hdr, dw, dh, dplanes, dbpp, comp) != (40, w, 2 * h, 1, 32, 0):
        raise ValueError("bad BITMAPINFOHEADER")
    p = offset + 40
    mask_stride = (w + 31) // 32 * 4
    if size != 40 + w * h * 4 + mask_stride * h:
        raise ValueError("bad image size")
    rows = []
    for y in range(h):
        src = data[p + y * w * 4:p + (y + 1) * w * 4]
        m = p + w * h * 4 + y * mask_stride
        bits = data[m:m + mask_stride]
        row = bytearray()
        for x in range(w):
            b, g, r, a = src[x * 4:x * 4 + 4]
            if bool(bits[x // 8] & (0x80 >> (x % 8))) != (a == 0):
                raise ValueError("AND mask disagrees with alpha")
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    rows.reverse()
    return w, h, rows


def encode_png(w, h, rows):
    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Previews
# --------------------------------------------------------------------------


def contact_sheet(images):
    """All icons on a light and on a dark band: first at real size, then
    enlarged (128 px icons x2, 32 px icons x4) with nearest neighbour."""
    gap = 16
    bands = [(0xf2, 0xf2, 0xf2), (0x20, 0x24, 0x2a)]
    small_row = gap + max(h for _, h, _ in images)
    big_row = gap + max(h * (2 if w > 32 else 4) for w, h, _ in images)
    width = gap + sum((w * (2 if w > 32 else 4)) + gap for w, _, _ in images)
    band_h = small_row + big_row + gap
    height = band_h * len(bands)
    sheet = [bytearray(width * 4) for _ in range(height)]
    for bi, bg in enumerate(bands):
        for y in range(bi * band_h, (bi + 1) * band_h):
            sheet[y][:] = bytes(bg + (255,)) * width
        x = gap
        for w, h, rows in images:
            scale = 2 if w > 32 else 4
            for s, top in ((1, bi * band_h + gap),
                           (scale, bi * band_h + small_row + gap)):
                for y in range(h * s):
                    src = rows[y // s]
                    dst = sheet[top + y]
                    for xx in range(w * s):
                        r, g, b, a = src[(xx // s) * 4:(xx // s) * 4 + 4]
                        o = (x + xx) * 4
                        for ch, v in enumerate((r, g, b)):
                            dst[o + ch] = (v * a + dst[o + ch] * (255 - a) + 127) // 255
            x += w * scale + gap
    return width, height, [bytes(r) for r in sheet]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR",
                        help="also write PNG previews and a contact sheet here")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    images = []
    for name, draw in ICONS:
        canvas = draw()
        rows = canvas.rgba_rows()
        data = encode_ico_png(canvas.w, canvas.h, rows)
        if decode_ico(data) != (canvas.w, canvas.h, rows):
            raise SystemExit("%s: ICO round trip failed" % name)
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
        images.append((canvas.w, canvas.h, rows))
        print("%-18s %3dx%-3d %6d bytes" % (name, canvas.w, canvas.h, len(data)))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            png = os.path.join(args.preview, name[:-4] + ".png")
            with open(png, "wb") as f:
                f.write(encode_png(canvas.w, canvas.h, rows))
    if args.preview:
        w, h, rows = contact_sheet(images)
        with open(os.path.join(args.preview, "contact_sheet.png"), "wb") as f:
            f.write(encode_png(w, h, rows))


if __name__ == "__main__":
    main()
