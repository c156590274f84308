#!/usr/bin/python3
"""Opens a multi-size icon made by the program with other programs' readers
and compares every image they give with the exact area average of the
picture, computed here from its definition.

    multi_size_readers.py WRITER PICTURE

WRITER writes the icon of PICTURE (write_multi_size_icon). Readers: Pillow
(all five sizes), ImageMagick (every frame) and GdkPixbuf (the image it
chooses). A pixel may be one level off in alpha, and in colour where it is
not fully transparent; a transparent pixel's colour is nobody's concern.
Needs Debian's python3 with python3-pil, python3-gi, gir1.2-gdkpixbuf-2.0
and imagemagick.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402
from PIL import Image  # noqa: E402

SIDES = (16, 24, 32, 48, 256)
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


def compare(reader, side, have, want):
    """have: a flat list of (r, g, b, a), top row first. Returns fault lines."""
    faults = []
    for y in range(side):
        for x in range(side):
            h, w = have[y * side + x], want[y][x]
            off = abs(h[3] - w[3]) > 1 or (w[3] > 1 and any(abs(h[c] - w[c]) > 1 for c in range(3)))
            if off:
                faults.append(f"{reader} {side}x{side} at {x},{y}: have {h}, want {w}")
                if len(faults) >= 5:
                    return faults
    return faults


def quads(data):
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


def pillow_images(path):
    icon = Image.open(path)
    sizes = sorted(icon.info.get("sizes", set()))
    if sizes != [(s, s) for s in SIDES]:
        raise AssertionError(f"Pillow sees sizes {sizes}")
    for side in SIDES:
        image = icon.ico.getimage((side, side)).convert("RGBA")
        yield "Pillow", side, list(image.getdata())


def imagemagick_images(path):
    frames = subprocess.run([IDENTIFY, "-format", "%w %h\n", str(path)], check=True, capture_output=True,
                            text=True).stdout.split("\n")
    found = [tuple(map(int, f.split())) for f in frames if f.strip()]
    if found != [(s, s) for s in SIDES]:
        raise AssertionError(f"ImageMagick sees frames {found}")
    for index, side in enumerate(SIDES):
        raw = subprocess.run([CONVERT, f"{path}[{index}]", "-depth", "8", "rgba:-"], check=True,
                             capture_output=True).stdout
        if len(raw) != side * side * 4:
            raise AssertionError(f"ImageMagick frame {index}: {len(raw)} bytes")
        yield "ImageMagick", side, quads(raw)


def gdkpixbuf_images(path):
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(str(path))
    side = pixbuf.get_width()
    if side not in SIDES or pixbuf.get_height() != side or not pixbuf.get_has_alpha():
        raise AssertionError(f"GdkPixbuf gives {side}x{pixbuf.get_height()}, alpha {pixbuf.get_has_alpha()}")
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    pixels = []
    for y in range(side):
        pixels += quads(data[y * stride:y * stride + side * 4])
    yield "GdkPixbuf", side, pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    writer, picture_path = sys.argv[1], Path(sys.argv[2])
    picture = Image.open(picture_path).convert("RGBA")
    wanted = {side: exact_reduction(picture, side) for side in SIDES}
    with tempfile.TemporaryDirectory() as folder:
        icon = Path(folder) / "multi.ico"
        subprocess.run([writer, str(picture_path), str(icon)], check=True)
        faults, checked = [], []
        for reader in (pillow_images, imagemagick_images, gdkpixbuf_images):
            try:
                for name, side, pixels in reader(icon):
                    faults += compare(name, side, pixels, wanted[side])
                    checked.append(f"{name} {side}")
            except (AssertionError, subprocess.CalledProcessError, GLib.Error) as error:
                faults.append(f"{reader.__name__}: {error}")
    print("checked:", ", ".join(checked))
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
