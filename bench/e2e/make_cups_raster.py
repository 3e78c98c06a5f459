#!/usr/bin/python3
"""Writes a picture as a one-page CUPS raster (version 3, uncompressed, 8-bit RGB),
scaled by nearest column and nearest row to an exact size in device pixels, so that
a CUPS raster filter can be fed the same picture riphost prints.

    make_cups_raster.py PICTURE --width-px 37417 --height-px 7087 --dpi 720 \
        --compression 5 --row-feed 1 --media-class RollCutPage --out job.ras

--compression, --row-feed and --media-class carry the choices a PPD puts into
cupsCompression, cupsRowFeed and MediaClass (the raster filter reads its resolution,
quality and media source from them).
Needs python3-numpy and python3-pil.
"""
import argparse
import math
import struct
import sys

import numpy as np
from PIL import Image

HEADER_BYTES = 1796


def cstr(text, size):
    raw = text.encode("ascii")[: size - 1]
    return raw + b"\0" * (size - len(raw))


def page_header(width, height, dpi, compression, row_feed, size_name, media_class):
    """The page header, field by field, big-endian (the "RaS3" sync word says so)."""
    u = lambda *v: struct.pack(">%dI" % len(v), *v)
    f = lambda *v: struct.pack(">%df" % len(v), *v)
    # Whole points, rounded up: a page a fraction of a point short would make the
    # filter drop the last rows of the raster.
    page_w_pt = math.ceil(width * 72.0 / dpi)
    page_h_pt = math.ceil(height * 72.0 / dpi)
    h = b""
    h += cstr(media_class, 64)  # MediaClass (a PPD's InputSlot lands here)
    h += cstr("", 64)           # MediaColor
    h += cstr("", 64)           # MediaType
    h += cstr("", 64)           # OutputType
    h += u(0)                   # AdvanceDistance
    h += u(0)                   # AdvanceMedia
    h += u(0)                   # Collate
    h += u(0)                   # CutMedia
    h += u(0)                   # Duplex
    h += u(dpi, dpi)            # HWResolution
    h += u(0, 0, page_w_pt, page_h_pt)  # ImagingBoundingBox
    h += u(0)                   # InsertSheet
    h += u(0)                   # Jog
    h += u(0)                   # LeadingEdge
    h += u(0, 0)                # Margins
    h += u(0)                   # ManualFeed
    h += u(0)                   # MediaPosition
    h += u(0)                   # MediaWeight
    h += u(0)                   # MirrorPrint
    h += u(0)                   # NegativePrint
    h += u(1)                   # NumCopies
    h += u(0)                   # Orientation
    h += u(0)                   # OutputFaceUp
    h += u(page_w_pt, page_h_pt)  # PageSize, points
    h += u(0)                   # Separations
    h += u(0)                   # TraySwitch
    h += u(0)                   # Tumble
    assert len(h) == 372
    h += u(width)               # cupsWidth
    h += u(height)              # cupsHeight
    h += u(0)                   # cupsMediaType
    h += u(8)                   # cupsBitsPerColor
    h += u(24)                  # cupsBitsPerPixel
    h += u(width * 3)           # cupsBytesPerLine
    h += u(0)                   # cupsColorOrder: chunky
    h += u(1)                   # cupsColorSpace: RGB
    h += u(compression)         # cupsCompression
    h += u(0)                   # cupsRowCount
    h += u(row_feed)            # cupsRowFeed
    h += u(0)                   # cupsRowStep
    assert len(h) == 420
    h += u(3)                   # cupsNumColors
    h += f(1.0)                 # cupsBorderlessScalingFactor
    h += f(page_w_pt, page_h_pt)            # cupsPageSize
    h += f(0.0, 0.0, page_w_pt, page_h_pt)  # cupsImagingBBox
    h += u(*([0] * 16))         # cupsInteger
    h += f(*([0.0] * 16))       # cupsReal
    h += b"".join(cstr("", 64) for _ in range(16))  # cupsString
    h += cstr("", 64)           # cupsMarkerType
    h += cstr("", 64)           # cupsRenderingIntent
    h += cstr(size_name, 64)    # cupsPageSizeName
    assert len(h) == HEADER_BYTES, len(h)
    return h


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("picture")
    ap.add_argument("--width-px", type=int, required=True)
    ap.add_argument("--height-px", type=int, required=True)
    ap.add_argument("--dpi", type=int, default=720)
    ap.add_argument("--compression", type=int, default=0)
    ap.add_argument("--row-feed", type=int, default=0)
    ap.add_argument("--page-size-name", default="")
    ap.add_argument("--media-class", default="")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    src = np.asarray(Image.open(a.picture).convert("RGB"))
    src_h, src_w, _ = src.shape
    # Nearest column, then nearest row: every source row is widened once and each
    # output row is one of those, so a long page costs no more memory than a short one.
    cols = ((np.arange(a.width_px) * 2 + 1) * src_w) // (2 * a.width_px)
    wide = np.ascontiguousarray(src[:, cols, :])
    rows = ((np.arange(a.height_px) * 2 + 1) * src_h) // (2 * a.height_px)

    with open(a.out, "wb", buffering=1 << 22) as out:
        out.write(b"RaS3")
        out.write(page_header(a.width_px, a.height_px, a.dpi, a.compression,
                              a.row_feed, a.page_size_name, a.media_class))
        for start in range(0, a.height_px, 256):
            out.write(wide[rows[start:start + 256]].tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
