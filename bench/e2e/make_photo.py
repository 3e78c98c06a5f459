#!/usr/bin/python3
"""Writes a photo-like 8-bit RGB picture of an exact size at a given resolution, as an
uncompressed TIFF and, from the same pixels, as a one-page CUPS raster, so riphost and
a CUPS raster filter print the same picture one pixel per dot.

    make_photo.py --width-px 37417 --height-px 7087 --dpi 720 --tiff photo.tif \
        --media-class RollCutPage --raster manual.ras:5:1 --raster high.ras:0:5

Each --raster is FILE:COMPRESSION:ROW-FEED, the choices a PPD puts into cupsCompression
and cupsRowFeed (the filter reads its resolution and quality from them).

The picture: smooth colour fields that change across the whole page, a few discs with
sharp edges, dark and light corners, and a fine grain, made band by band so memory
stays small for any size. Needs python3-numpy.
"""
import argparse
import struct
import sys

import numpy as np

from make_cups_raster import page_header

BAND = 64  # rows per TIFF strip and per band made at a time


def band(y0, rows, width, height):
    """Rows y0 .. y0 + rows - 1 of the picture, as uint8 of shape (rows, width, 3)."""
    u = (np.arange(width, dtype=np.float32) / width)[None, :]
    v = (np.arange(y0, y0 + rows, dtype=np.float32) / height)[:, None]
    aspect = width / height
    red = 0.5 + 0.42 * np.sin(6.1 * u + 2.3 * v + 0.4) * np.cos(3.7 * v - 1.1 * u)
    green = 0.5 + 0.40 * np.sin(4.3 * u * u + 5.2 * v + 1.9)
    blue = 0.5 + 0.38 * np.cos(7.9 * u - 3.1 * v) * np.sin(2.2 * u + 4.4 * v + 0.7)
    rgb = np.stack(np.broadcast_arrays(red, green, blue), axis=-1)
    # discs of flat colour with hard edges
    for cx, cy, r, colour in ((0.15, 0.5, 0.08, (0.9, 0.15, 0.1)), (0.45, 0.3, 0.05, (0.1, 0.35, 0.85)),
                              (0.7, 0.65, 0.11, (0.95, 0.85, 0.2)), (0.9, 0.4, 0.04, (0.05, 0.05, 0.05))):
        inside = ((u - cx) * aspect) ** 2 + (v - cy) ** 2 < r * r
        rgb = np.where(inside[..., None], np.asarray(colour, dtype=np.float32), rgb)
    # shade towards the corners
    rgb *= (1.0 - 0.35 * ((2 * u - 1) ** 2 * (2 * v - 1) ** 2))[..., None]
    # grain: a fixed hash of the pixel position, +-6 levels
    x = np.arange(width, dtype=np.uint32)[None, :]
    y = np.arange(y0, y0 + rows, dtype=np.uint32)[:, None]
    h = (x * np.uint32(0x9E3779B1)) ^ (y * np.uint32(0x85EBCA77))
    h ^= h >> np.uint32(15)
    h *= np.uint32(0x2C1B3C6D)
    h ^= h >> np.uint32(13)
    grain = (h & np.uint32(15)).astype(np.float32) - 7.5
    out = np.clip(rgb * 255.0 + 0.8 * grain[..., None], 0, 255)
    return out.astype(np.uint8)


def tiff_header(width, height, dpi):
    """A little-endian baseline TIFF header and IFD for uncompressed RGB strips of BAND rows;
    the pixel data follows it directly."""
    strips = (height + BAND - 1) // BAND
    row_bytes = width * 3
    entries = 13
    ifd = 8
    extra = ifd + 2 + 12 * entries + 4
    bits_at = extra
    xres_at = bits_at + 6
    yres_at = xres_at + 8
    offsets_at = yres_at + 8
    counts_at = offsets_at + 4 * strips
    data_at = counts_at + 4 * strips
    def entry(tag, kind, count, value):
        return struct.pack("<HHII", tag, kind, count, value)
    e = b"".join([
        entry(256, 4, 1, width), entry(257, 4, 1, height), entry(258, 3, 3, bits_at),
        entry(259, 3, 1, 1), entry(262, 3, 1, 2), entry(273, 4, strips, offsets_at),
        entry(277, 3, 1, 3), entry(278, 4, 1, BAND), entry(279, 4, strips, counts_at),
        entry(282, 5, 1, xres_at), entry(283, 5, 1, yres_at), entry(284, 3, 1, 1), entry(296, 3, 1, 2)])
    head = b"II*\0" + struct.pack("<I", ifd) + struct.pack("<H", entries) + e + struct.pack("<I", 0)
    head += struct.pack("<HHH", 8, 8, 8) + struct.pack("<II", dpi, 1) * 2
    head += b"".join(struct.pack("<I", data_at + s * BAND * row_bytes) for s in range(strips))
    head += b"".join(struct.pack("<I", min(BAND, height - s * BAND) * row_bytes) for s in range(strips))
    assert len(head) == data_at
    return head


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--width-px", type=int, required=True)
    ap.add_argument("--height-px", type=int, required=True)
    ap.add_argument("--dpi", type=int, default=720)
    ap.add_argument("--tiff", required=True)
    ap.add_argument("--raster", action="append", default=[], metavar="FILE:COMPRESSION:ROW-FEED")
    ap.add_argument("--media-class", default="")
    a = ap.parse_args()
    if a.width_px * 3 * a.height_px >= 1 << 32:
        sys.exit("make_photo.py: the picture would need a TIFF larger than 4 GiB")
    outputs = [(open(a.tiff, "wb", buffering=1 << 22), tiff_header(a.width_px, a.height_px, a.dpi))]
    for choice in a.raster:
        name, compression, row_feed = choice.rsplit(":", 2)
        head = b"RaS3" + page_header(a.width_px, a.height_px, a.dpi, int(compression), int(row_feed), "",
                                     a.media_class)
        outputs.append((open(name, "wb", buffering=1 << 22), head))
    for f, head in outputs:
        f.write(head)
    for y0 in range(0, a.height_px, BAND):
        data = band(y0, min(BAND, a.height_px - y0), a.width_px, a.height_px).tobytes()
        for f, _ in outputs:
            f.write(data)
    for f, _ in outputs:
        f.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
