#!/usr/bin/python3
"""Opens the 多尺寸 and 网站图标 icons the program makes and compares every
image other programs' readers give with the exact area average of the
picture, computed here from its definition.

    multi_size_readers.py WRITER QT_READER PICTURE

WRITER writes the icon of PICTURE (write_icon); QT_READER gives the images
Qt's ico plugin reads (read_icon_with_qt). Readers: Pillow, ImageMagick and Qt
(every image), GdkPixbuf (every bitmap: it gives only the largest, so each
smaller size from the same bytes with the directory cut after its entry; its
icon loader skips PNG entries, the 256 image). A pixel may be one level off in alpha, and in
colour where it is not fully transparent; a transparent pixel's colour is
nobody's concern. Qt's pixels are premultiplied, and compared so. Needs
Debian's python3 with python3-pil, python3-gi, gir1.2-gdkpixbuf-2.0 and
imagemagick.
"""

import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402
from PIL import Image  # noqa: E402

FORMATS = {
    "multi": (16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256),
    "favicon": (16, 32, 48),
}
# ImageMagick as Debian installs it, not a wrapper earlier on PATH.
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"


def shares(source, target):
    """Per target index, the (source index, weight) pairs of its area: source
    pixel s covers [s*target, (s+1)*target), target pixel i covers
    [i*source, (i+1)*source); weights are the overlaps, summing to source."""
    result = []
    for i in range(target):
        lo, hi = i * source, (i + 1) * source
        pairs = []
        for s in range(lo // target, min(source, (hi + target - 1) // target)):
            w = min(hi, (s + 1) * target) - max(lo, s * target)
            if w > 0:
                pairs.append((s, w))
        result.append(pairs)
    return result


def exact_reduction(picture, side):
    """The picture stretched to side x side by an area average of
    premultiplied colour, as rows of (r, g, b, a), rounded half up."""
    width, height = picture.size
    pixels = list(picture.getdata())
    across, down = shares(width, side), shares(height, side)
    # Horizontal pass: per source row and target column, the weighted sums of
    # a, r*a, g*a, b*a.
    rows = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        sums = []
        for pairs in across:
            a = r = g = b = 0
            for s, w in pairs:
                pr, pg, pb, pa = row[s]
                a += w * pa
                r += w * pr * pa
                g += w * pg * pa
                b += w * pb * pa
            sums.append((a, r, g, b))
        rows.append(sums)
    total = width * height
    result = []
    for pairs in down:
        out = []
        for x in range(side):
            a = r = g = b = 0
            for s, w in pairs:
                sa, sr, sg, sb = rows[s][x]
                a += w * sa
                r += w * sr
                g += w * sg
                b += w * sb
            alpha = (a + total // 2) // total
            if alpha == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(min(255, (c + a // 2) // a) for c in (r, g, b)) + (alpha,))
        result.append(out)
    return result


def premultiplied(pixel):
    a = pixel[3]
    return tuple((c * a + 127) // 255 for c in pixel[:3]) + (a,)


def compare(reader, side, have, want):
    """have: a flat list of (r, g, b, a), top row first. Returns fault lines."""
    faults = []
    for y in range(side):
        for x in range(side):
            h, w = have[y * side + x], want[y][x]
            if reader == "Qt":
                off = any(abs(a - b) > 1 for a, b in zip(h, premultiplied(w)))
            else:
                off = abs(h[3] - w[3]) > 1 or (w[3] > 1 and any(abs(h[c] - w[c]) > 1 for c in range(3)))
            if off:
                faults.append(f"{reader} {side}x{side} at {x},{y}: have {h}, want {w}")
                if len(faults) >= 5:
                    return faults
    return faults


def quads(data):
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


def pillow_images(path, sides, _):
    icon = Image.open(path)
    sizes = sorted(icon.info.get("sizes", set()))
    if sizes != [(s, s) for s in sides]:
        raise AssertionError(f"Pillow sees sizes {sizes}")
    for side in sides:
        image = icon.ico.getimage((side, side)).convert("RGBA")
        yield "Pillow", side, list(image.getdata())


def imagemagick_images(path, sides, _):
    frames = subprocess.run([IDENTIFY, "-format", "%w %h\n", str(path)], check=True, capture_output=True,
                            text=True).stdout.split("\n")
    found = [tuple(map(int, f.split())) for f in frames if f.strip()]
    if found != [(s, s) for s in sides]:
        raise AssertionError(f"ImageMagick sees frames {found}")
    for index, side in enumerate(sides):
        raw = subprocess.run([CONVERT, f"{path}[{index}]", "-depth", "8", "rgba:-"], check=True,
                             capture_output=True).stdout
        if len(raw) != side * side * 4:
            raise AssertionError(f"ImageMagick frame {index}: {len(raw)} bytes")
        yield "ImageMagick", side, quads(raw)


def qt_images(path, sides, qt_reader):
    out = subprocess.run([qt_reader, str(path)], check=True, capture_output=True).stdout
    found, at = [], 0
    while at < len(out):
        line_end = out.index(b"\n", at)
        width, height = map(int, out[at:line_end].split())
        at = line_end + 1 + width * height * 4
        found.append((width, height, out[line_end + 1:at]))
    if [(w, h) for w, h, _ in found] != [(s, s) for s in sides]:
        raise AssertionError(f"Qt sees images {[(w, h) for w, h, _ in found]}")
    for side, (_, _, raw) in zip(sides, found):
        yield "Qt", side, quads(raw)


def gdkpixbuf_pixels(data):
    loader = GdkPixbuf.PixbufLoader.new_with_type("ico")
    loader.write(data)
    loader.close()
    pixbuf = loader.get_pixbuf()
    side = pixbuf.get_width()
    if pixbuf.get_height() != side or not pixbuf.get_has_alpha():
        raise AssertionError(f"GdkPixbuf gives {side}x{pixbuf.get_height()}, alpha {pixbuf.get_has_alpha()}")
    pixels, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    rows = []
    for y in range(side):
        rows += quads(pixels[y * stride:y * stride + side * 4])
    return side, rows


def gdkpixbuf_images(path, sides, _):
    """GdkPixbuf's icon loader skips PNG entries (the 256 image) and gives
    the largest bitmap."""
    bitmaps = [side for side in sides if side < 256]
    data = Path(path).read_bytes()
    side, pixels = gdkpixbuf_pixels(data)
    if side != bitmaps[-1]:
        raise AssertionError(f"GdkPixbuf chooses {side}x{side}")
    yield "GdkPixbuf", side, pixels
    # The same bytes with the directory cut after entry i: each size in turn.
    for count, side in enumerate(bitmaps[:-1], start=1):
        cut = data[:4] + struct.pack("<H", count) + data[6:]
        have, pixels = gdkpixbuf_pixels(cut)
        if have != side:
            raise AssertionError(f"GdkPixbuf gives {have}x{have} of the first {count} entries")
        yield "GdkPixbuf", side, pixels


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    writer, qt_reader, picture_path = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    picture = Image.open(picture_path).convert("RGBA")
    wanted = {side: exact_reduction(picture, side) for side in FORMATS["multi"]}
    faults, checked = [], []
    with tempfile.TemporaryDirectory() as folder:
        for name, sides in FORMATS.items():
            icon = Path(folder) / f"{name}.ico"
            subprocess.run([writer, name, str(icon), str(picture_path)], check=True)
            for reader in (pillow_images, imagemagick_images, qt_images, gdkpixbuf_images):
                seen = []
                try:
                    for reader_name, side, pixels in reader(icon, sides, qt_reader):
                        faults += compare(reader_name, side, pixels, wanted[side])
                        seen.append(side)
                except (AssertionError, subprocess.CalledProcessError, GLib.Error) as error:
                    faults.append(f"{name}: {reader.__name__}: {error}")
                checked.append(f"{name} {reader.__name__.split('_')[0]}: {', '.join(map(str, seen))}")
    print("checked:\n  " + "\n  ".join(checked))
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
