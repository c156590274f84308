#!/usr/bin/env python3
"""End-to-end runs of the program in a real X server.

Each case starts its own Xvfb and the built program, clicks the windows at
their layout positions, types paths into the real file dialogs (or pastes
the pictures from the X clipboard) and compares the saved icon byte for
byte with a file built here from the pictures' pixels. The expected files
are written from the icon format itself, not from the program's template,
so a wrong header shows up as well as a wrong pixel.

    e2e_test.py --program build/app/quorvel [--scale 2] CASE
"""

import argparse
import os
import struct
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True  # keep the source folder as it was
from xsession import DriveError, STEP_PAUSE, XSession, poll

# Client coordinates of the controls, inside their containers as laid out.
MAIN_CLIENT_SIZE = (334, 280)


def button_at(x, y):
    return x + 33, y + 12  # the middle of a 66x24 button


CHOOSE, CONVERT, EDIT, SAVE, QUIT = (button_at(258, y) for y in (24, 53, 82, 111, 186))
PREVIEW_GROUP = (6, 18)
PREVIEW1, PREVIEW2 = ((PREVIEW_GROUP[0] + 15 + 42, PREVIEW_GROUP[1] + y + 42) for y in (18, 105))
FORMAT_GROUP = (132, 132)
SINGLE16, SINGLE32, BOTH = ((FORMAT_GROUP[0] + 6 + 9, FORMAT_GROUP[1] + y + 9) for y in (21, 39, 57))
KEEP_PROPORTIONS = (138 + 9, 256 + 9)  # the box of the check box
ICON_CANVAS16 = (132 + 12, 18 + 30)  # top-left of the 16x16 icon canvas
ICON_CANVAS32 = (132 + 12, 18 + 60)
# Qt's own dialogs speak Chinese.
OPEN_TITLE, SAVE_TITLE = "打开", "另存为"

GRID_ORIGIN = (7, 7)  # inside the 1-pixel edge of the grid canvas at (6, 6)
SHAPE_BOX = (270, 6)
LABEL32 = (SHAPE_BOX[0] + 60 + 23, SHAPE_BOX[1] + 70 + 12)
PALETTE_RADIO = (270 + 66 + 9, 120 + 14 + 9)
COLOUR_PICKER = (288 + 45, 162 + 12)
OK_BUTTON, CANCEL_BUTTON = (278 + 25, 232 + 12), (344 + 25, 232 + 12)


def grid_cell(cx, cy, side):
    k = 256 // side
    return GRID_ORIGIN[0] + cx * k + k // 2, GRID_ORIGIN[1] + cy * k + k // 2


# --- pictures and the icon files expected from them ---------------------

class Picture:
    """A square picture given by colour(x, y) -> (r, g, b), y from the top."""

    def __init__(self, side, colour):
        self.side = side
        self.colour = colour

    def bmp(self):
        rows = self.pixel_block()  # 3*side is a multiple of 4: no row padding
        header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.side, self.side, 1, 24, 0, len(rows), 0, 0, 0, 0)
        return header + info + rows

    def png(self):
        rows = b"".join(b"\0" + bytes(c for x in range(self.side) for c in self.colour(x, y))  # no filter
                        for y in range(self.side))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.side, self.side, 8, 2, 0, 0, 0)  # 8-bit RGB
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                + chunk(b"IEND", b""))

    def svg(self, cell):
        """A drawing of one cell x cell square per pixel."""
        rects = "".join(f'<rect x="{x * cell}" y="{y * cell}" width="{cell}" height="{cell}" '
                        f'fill="#{r:02x}{g:02x}{b:02x}"/>'
                        for y in range(self.side) for x in range(self.side) for r, g, b in [self.colour(x, y)])
        side = self.side * cell
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
                f'shape-rendering="crispEdges">{rects}</svg>').encode()

    def pixel_block(self):
        """Bottom row first, blue green red: as both a BMP and an icon store it."""
        block = bytearray()
        for y in reversed(range(self.side)):
            for x in range(self.side):
                r, g, b = self.colour(x, y)
                block += bytes((b, g, r))
        return block


def checkerboard(x, y):
    """The grey under transparent pixels wherever the program shows an icon."""
    return (204,) * 3 if (x // 4 + y // 4) % 2 == 0 else (153,) * 3


def png_rgba(width, height, colour):
    """An 8-bit RGBA PNG; colour(x, y) -> (r, g, b, a), y from the top."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in colour(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


# Every pixel distinct, and no pure red: red is what the edit case paints.
PICTURE16 = Picture(16, lambda x, y: (x * 15, y * 15 + 10, (x + y) * 7 + 3))
PICTURE32 = Picture(32, lambda x, y: (x * 7 + 5, 250 - y * 7, (x * y) % 251))
RED = (255, 0, 0)
# A square on a plain background: areas for a fill.
SQUARE16 = Picture(16, lambda x, y: (200, 60, 30) if 4 <= x < 12 and 4 <= y < 12 else (40, 120, 200))
# PICTURE16 with every other pixel inverted: a smooth ramp survives an area
# average whose window is centred on each cell, this does not.
SPECKLED16 = Picture(16, lambda x, y: tuple(c if (x + y) % 2 == 0 else 255 - c for c in PICTURE16.colour(x, y)))


class Quadrants:
    """A 64x64 RGBA picture of four flat quadrants, (r, g, b, a) from the top
    left, row by row. Every side of the multi-size icon is even, so each of
    its pixels lies in one quadrant and has exactly that quadrant's value."""

    SIDE = 64

    def __init__(self, *quadrants):
        self.quadrants = quadrants

    def at(self, x, y, side):
        return self.quadrants[(2 if y >= side // 2 else 0) + (1 if x >= side // 2 else 0)]

    def png(self):
        rows = b"".join(b"\0" + bytes(c for x in range(self.SIDE) for c in self.at(x, y, self.SIDE))
                        for y in range(self.SIDE))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.SIDE, self.SIDE, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                + chunk(b"IEND", b""))


# Transparent (green underneath, which must not bleed), opaque red, blue at
# alpha 128, opaque yellow.
LOGO = Quadrants((0, 255, 0, 0), (220, 40, 40, 255), (30, 60, 200, 128), (250, 250, 0, 255))
LOGO_OPAQUE = Quadrants((0, 160, 80, 255), (220, 40, 40, 255), (30, 60, 200, 255), (250, 250, 0, 255))
MULTI_SIZES = (16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256)
FAVICON_SIZES = (16, 32, 48)


def png_pixels(data):
    """The (r, g, b, a) rows of an 8-bit RGBA PNG, without interlacing."""
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            expect((depth, colour, interlace) == (8, 6, 0), f"PNG is not plain 8-bit RGBA: {depth}, {colour}")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), 4 * width, [], bytearray(4 * width)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return rows


def icon_images(data, sizes=MULTI_SIZES):
    """{side: rows of (r, g, b, a)} of an icon of 32-bit bitmaps and PNG
    images, read by its own directory; the AND masks must be set exactly
    where alpha is 0, and the sides must be `sizes`, in that order."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    expect((reserved, kind, count) == (0, 1, len(sizes)), f"header {reserved} {kind} {count}")
    images = {}
    for index in range(count):
        entry = data[6 + 16 * index:22 + 16 * index]
        width, height, _, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", entry)
        side = width or 256
        expect((width, height, planes, bits) == (side % 256, side % 256, 1, 32), f"directory entry {index}")
        image = data[offset:offset + length]
        if image[:4] == b"\x89PNG":
            images[side] = png_pixels(image)
            continue
        expect(struct.unpack("<IiiHH", image[:16]) == (40, side, 2 * side, 1, 32), f"bitmap header of {side}")
        mask_stride = (side + 31) // 32 * 4
        rows = []
        for y in range(side):
            stored = side - 1 - y
            colour = image[40 + stored * 4 * side:40 + (stored + 1) * 4 * side]
            mask = image[40 + 4 * side * side + stored * mask_stride:]
            row = []
            for x in range(side):
                b, g, r, a = colour[4 * x:4 * x + 4]
                expect(bool(mask[x // 8] & (0x80 >> (x % 8))) == (a == 0), f"mask of {side} at {x},{y}")
                row.append((r, g, b, a))
            rows.append(row)
        images[side] = rows
    expect(list(images) == list(sizes), f"sizes {list(images)}")
    return images


class IconImage:
    def __init__(self, picture):
        self.side = picture.side
        self.block = picture.pixel_block()
        self.mask = bytearray(4 * self.side)  # 4 bytes a row at both sizes, all opaque

    def _colour_offset(self, cx, cy):
        return (self.side - 1 - cy) * 3 * self.side + 3 * cx

    def make_transparent(self, cx, cy):
        at = self._colour_offset(cx, cy)
        self.block[at:at + 3] = b"\0\0\0"
        self.mask[4 * (self.side - 1 - cy) + cx // 8] |= 0x80 >> (cx % 8)

    def paint(self, cx, cy, rgb):
        at = self._colour_offset(cx, cy)
        self.block[at:at + 3] = bytes(reversed(rgb))
        self.mask[4 * (self.side - 1 - cy) + cx // 8] &= ~(0x80 >> (cx % 8)) & 0xFF


def icon_file(*images):
    # The program writes 0 planes and 0 bits per pixel in the directory:
    # the depth is in the bitmap header alone.
    directory = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    data = bytearray()
    offset = len(directory) + 16 * len(images)
    for image in images:
        pixels = len(image.block) + len(image.mask)
        directory += struct.pack("<BBBBHHII", image.side, image.side, 0, 0, 0, 0, 40 + pixels, offset + len(data))
        data += struct.pack("<IiiHHIIiiII", 40, image.side, 2 * image.side, 1, 24, 0, pixels, 0, 0, 0, 0)
        data += image.block + image.mask
    return bytes(directory + data)


# --- driving the program ------------------------------------------------

def quadrants_svg(quadrants, side):
    """A drawing side pixels across of four flat quadrants: every size of the
    multi-size icon is even, so each of its pixels has exactly one quadrant's
    colour when the drawing is rendered at that size."""
    half = side // 2
    rects = "".join(f'<rect x="{x}" y="{y}" width="{half}" height="{half}" fill="#{r:02x}{g:02x}{b:02x}"/>'
                    for (x, y), (r, g, b, _) in zip(((0, 0), (half, 0), (0, half), (half, half)), quadrants))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
            f'shape-rendering="crispEdges">{rects}</svg>').encode()


class Run:
    def __init__(self, session):
        self.session = session
        self.main = session.start_program()
        for picture in (PICTURE16, PICTURE32, SQUARE16):
            with open(self.picture_path(picture), "wb") as file:
                file.write(picture.bmp())

    def picture_path(self, picture):
        name = "square" if picture is SQUARE16 else "picture"
        return self.session.path(f"{name}{picture.side}.bmp")

    def click(self, position, window=None):
        self.session.click(window or self.main, *position)

    def choose_pictures(self, *paths):
        self.click(CHOOSE)
        for path in paths:
            if len(paths) == 2:
                self.session.answer_message("打开文件")
            self.session.choose_file(OPEN_TITLE, path)

    def choose_at_once(self, *paths):
        """Several files chosen in one open dialog, typed as Qt's dialog lists them."""
        self.click(CHOOSE)
        self.session.choose_file(OPEN_TITLE, " ".join(f'"{path}"' for path in paths))

    def paste(self, picture, over):
        """Puts the picture on the X clipboard as PNG data, as a screenshot tool
        would, and presses Ctrl+V with the pointer over a control."""
        path = self.session.path(f"clip{picture.side}.png")
        with open(path, "wb") as file:
            file.write(picture.png())
        # xclip stays behind serving the clipboard until another owner takes it.
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", path],
                       env={**os.environ, "DISPLAY": self.session.display}, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session.move(self.main, *over)
        self.session.key(self.main, "ctrl+v")

    def open_editor(self):
        self.click(EDIT)
        return self.session.window("图标编辑")

    def save(self, name="saved.ico", written=None):
        """Types the name into the save dialog; the file is looked for under
        `written` when the program is to name it otherwise."""
        self.click(SAVE)
        self.session.choose_file(SAVE_TITLE, self.session.path(name))
        path = self.session.path(written or name)
        poll(f"{written or name} to be written", lambda: os.path.exists(path))
        with open(path, "rb") as file:
            return file.read()

    def right_click(self, position, window):
        x, y = position
        self.session.xdotool("mousemove", "--window", window, x * self.session.scale, y * self.session.scale,
                             "click", "3")
        time.sleep(STEP_PAUSE)

    def drag(self, positions, window):
        """One left-button stroke through the positions. Each move is its own
        step: Qt would fold moves that arrive together into the last one.
        Two positions far apart make a quick drag: one jump between them."""
        scale = self.session.scale
        for index, (x, y) in enumerate(positions):
            self.session.xdotool("mousemove", "--window", window, x * scale, y * scale)
            time.sleep(0.05)
            if index == 0:
                self.session.xdotool("mousedown", "1")
        self.session.xdotool("mouseup", "1")
        time.sleep(STEP_PAUSE)

    def icon_canvas(self, side):
        """The main window's icon canvas of that side as {(x, y): (r, g, b)}."""
        found = self.session.pixels(self.main)
        scale = self.session.scale
        left, top = ICON_CANVAS16 if side == 16 else ICON_CANVAS32
        return {(x, y): found[((left + x) * scale, (top + y) * scale)] for x in range(side) for y in range(side)}

    def choose_red(self, editor):
        """Opens the picker's palette menu and clicks its pure red swatch."""
        shown = self.session.visible_windows()
        self.click(COLOUR_PICKER, editor)
        menu = self.session.popup(shown)
        red = sorted((y, x) for (x, y), colour in self.session.pixels(menu).items() if colour == RED)
        if not red:
            raise DriveError("the palette menu shows no red swatch")
        top, left = red[0]
        menu_x, menu_y, _, _ = self.session.geometry(menu)
        inset = 4 * self.session.scale  # into the swatch, past its corner
        self.session.click_device(menu_x + left + inset, menu_y + top + inset)
        self.session.wait_gone(menu)

    def expect_exit_code_zero(self):
        code = self.session.wait_for_exit()
        expect(code == 0, f"exit code {code}, expected 0")


def expect(condition, message):
    if not condition:
        raise DriveError(message)


def expect_bytes(saved, expected):
    if saved == expected:
        return
    expect(len(saved) == len(expected), f"saved {len(saved)} bytes, expected {len(expected)}")
    first = next(i for i in range(len(saved)) if saved[i] != expected[i])
    raise DriveError(f"saved file differs from offset {first}: {saved[first:first + 8].hex(' ')} "
                     f"instead of {expected[first:first + 8].hex(' ')}")


# --- the cases ----------------------------------------------------------

def expect_centred(run):
    """The main window has its layout's size and lies in the middle of the
    screen; without a window manager it has no frame."""
    scale = run.session.scale
    x, y, width, height = run.session.geometry(run.main)
    expect((width, height) == (MAIN_CLIENT_SIZE[0] * scale, MAIN_CLIENT_SIZE[1] * scale),
           f"main window is {width}x{height} at scale {scale}")
    screen_width, screen_height = run.session.screen
    expect(abs(x - (screen_width - width) / 2) <= 1 and abs(y - (screen_height - height) / 2) <= 1,
           f"main window at ({x}, {y}) is not centred on {screen_width}x{screen_height}")


def single16(run):
    """Window placement and icon, a 16x16 conversion saved, "退　　出"."""
    expect_centred(run)
    expect("Icon (48 x 48)" in run.session.property(run.main, "_NET_WM_ICON"), "main window carries no icon")

    run.click(SINGLE16)
    run.choose_pictures(run.picture_path(PICTURE16))
    run.click(CONVERT)
    expect_bytes(run.save(), icon_file(IconImage(PICTURE16)))
    run.click(QUIT)
    run.expect_exit_code_zero()


def both_edited(run):
    """Two pictures, one cell made transparent at 16x16 and one painted red at 32x32, committed."""
    run.click(BOTH)
    run.choose_pictures(run.picture_path(PICTURE16), run.picture_path(PICTURE32))
    run.click(CONVERT)
    editor = run.open_editor()
    run.click(grid_cell(3, 5, 16), editor)  # "透明色" is checked when the window opens
    run.click(LABEL32, editor)
    run.click(PALETTE_RADIO, editor)
    run.choose_red(editor)
    run.click(grid_cell(20, 9, 32), editor)
    run.click(OK_BUTTON, editor)
    run.session.wait_gone(editor)

    small, large = IconImage(PICTURE16), IconImage(PICTURE32)
    small.make_transparent(3, 5)
    large.paint(20, 9, RED)
    expect_bytes(run.save(), icon_file(small, large))
    run.session.key(run.main, "Escape")
    run.expect_exit_code_zero()


def cancel_discards(run):
    """"取消" answered Yes and Esc throw the edits away; the close box ends the program."""
    run.click(SINGLE16)
    run.choose_pictures(run.picture_path(PICTURE16))
    run.click(CONVERT)

    editor = run.open_editor()
    run.click(grid_cell(2, 2, 16), editor)
    run.click(CANCEL_BUTTON, editor)
    run.session.answer_message("信息")  # Enter is Yes
    run.session.wait_gone(editor)

    editor = run.open_editor()
    run.click(grid_cell(7, 11, 16), editor)
    run.session.key(editor, "Escape")
    run.session.wait_gone(editor)

    expect_bytes(run.save(), icon_file(IconImage(PICTURE16)))
    run.session.request_close(run.main)
    run.expect_exit_code_zero()


def edit_history(run):
    """Undo and redo, a drag undone at once, a picked colour, Enter after "取消" answered No."""
    run.click(SINGLE16)
    run.choose_pictures(run.picture_path(PICTURE16))
    run.click(CONVERT)
    editor = run.open_editor()
    for cell in ((1, 1), (2, 1), (3, 1)):  # "透明色" is checked when the window opens
        run.click(grid_cell(*cell, 16), editor)
    for keys in ("ctrl+z", "ctrl+z", "ctrl+y"):
        run.session.key(editor, keys)
    run.drag([grid_cell(column, 8, 16) for column in range(2, 9)], editor)
    run.session.key(editor, "ctrl+z")
    run.right_click(grid_cell(10, 10, 16), editor)
    run.click(grid_cell(12, 3, 16), editor)
    run.click(CANCEL_BUTTON, editor)
    run.session.answer_message("信息", "Escape")  # No: keep editing
    run.session.key(editor, "Return")
    run.session.wait_gone(editor)

    picked = PICTURE16.colour(10, 10)
    expected = IconImage(PICTURE16)
    expected.make_transparent(1, 1)
    expected.make_transparent(2, 1)
    expected.paint(12, 3, picked)
    shown = run.icon_canvas(16)
    for cell, colour in (((1, 1), checkerboard(1, 1)), ((2, 1), checkerboard(2, 1)), ((3, 1), PICTURE16.colour(3, 1)),
                         ((5, 8), PICTURE16.colour(5, 8)), ((12, 3), picked)):
        expect(shown[cell] == colour, f"icon canvas shows {shown[cell]} at {cell}, expected {colour}")
    expect_bytes(run.save(), icon_file(expected))
    run.click(QUIT)
    run.expect_exit_code_zero()


def edit_tools(run):
    """A path painted from the keyboard alone saves the same icon as with the mouse;
    a quick drag paints an unbroken line; a fill is taken back by one Ctrl+Z."""
    path = IconImage(PICTURE16)
    for row in range(4):
        path.make_transparent(2, row)
    path.paint(4, 3, PICTURE16.colour(6, 3))

    run.click(SINGLE16)
    run.choose_pictures(run.picture_path(PICTURE16))
    run.click(CONVERT)
    editor = run.open_editor()
    run.click(grid_cell(2, 0, 16), editor)  # "透明色" is checked when the window opens
    run.drag([grid_cell(2, row, 16) for row in range(4)], editor)
    run.right_click(grid_cell(6, 3, 16), editor)
    run.click(grid_cell(4, 3, 16), editor)
    run.click(OK_BUTTON, editor)
    run.session.wait_gone(editor)
    expect_bytes(run.save("mouse.ico"), icon_file(path))

    run.choose_pictures(run.picture_path(PICTURE16))
    run.click(CONVERT)
    editor = run.open_editor()
    # The grid has the focus when the window opens, its cursor on the top-left cell.
    run.session.key(editor, "Right", "Right", "space")
    run.session.xdotool("keydown", "shift", "key", "Down", "Down", "Down", "keyup", "shift")
    run.session.key(editor, "Right", "Right", "Right", "Right", "i", "Left", "Left", "space", "Return")
    run.session.wait_gone(editor)
    expect_bytes(run.save("keys.ico"), icon_file(path))

    run.choose_pictures(run.picture_path(SQUARE16))
    run.click(CONVERT)
    editor = run.open_editor()
    run.session.key(editor, "f")
    run.click(grid_cell(0, 0, 16), editor)  # the whole background
    run.session.key(editor, "ctrl+z")
    run.click(grid_cell(6, 6, 16), editor)  # the whole square
    run.session.key(editor, "f")
    run.drag([grid_cell(0, 15, 16), grid_cell(15, 0, 16)], editor)
    run.session.key(editor, "Return")
    run.session.wait_gone(editor)
    expected = IconImage(SQUARE16)
    for x in range(16):
        for y in range(16):
            if 4 <= x < 12 and 4 <= y < 12 or x + y == 15:
                expected.make_transparent(x, y)
    expect_bytes(run.save("tools.ico"), icon_file(expected))
    run.click(QUIT)
    run.expect_exit_code_zero()


def pasted(run):
    """Both pictures pasted from the X clipboard, each over its preview."""
    run.click(BOTH)
    run.paste(PICTURE16, PREVIEW1)
    run.paste(PICTURE32, PREVIEW2)
    run.click(CONVERT)
    expect_bytes(run.save(), icon_file(IconImage(PICTURE16), IconImage(PICTURE32)))
    run.click(QUIT)
    run.expect_exit_code_zero()


def convert_logo(run, format_name):
    """LOGO chosen and converted in the format found by its accessible name."""
    path = run.session.path("quadrants.png")
    with open(path, "wb") as file:
        file.write(LOGO.png())
    run.session.click_device(*run.session.accessible_centre("radio button", format_name))
    run.choose_pictures(path)
    run.click(CONVERT)


def expect_logo(images, transparent=()):
    """Every image is LOGO at its side, with the (side, x, y) pixels listed made
    transparent. What colour a transparent pixel keeps is not seen (the 64x64
    image is the picture's own pixels, green under alpha 0 included); the
    green must not bleed into the pixels that are seen."""
    for side, rows in images.items():
        for y in range(side):
            for x in range(side):
                want = (0, 0, 0, 0) if (side, x, y) in transparent else LOGO.at(x, y, side)
                found = rows[y][x] if want[3] else (0, 0, 0, rows[y][x][3])
                if want[3] == 0:
                    want = (0, 0, 0, 0)
                expect(found == want, f"{side}x{side} at {x},{y} is {rows[y][x]}, expected {want}")


def editor_grid_cell(session, side, cx, cy):
    """The middle of cell (cx, cy) of the edit grid of an image of that side,
    in device pixels of the screen: the grid is side cells and a closing line."""
    x, y, width, _ = session.accessible_box(None, "图标网格")
    k = (width // session.scale - 1) // side
    expect(k >= 1, f"the grid is {width} pixels wide for {side} cells")
    return x + (cx * k + k // 2) * session.scale, y + (cy * k + k // 2) * session.scale


def multi_size(run):
    """The fourth format, found by its accessible name, converted from a picture
    with alpha. In the edit window the 48 image is chosen by its accessible
    name and one of its cells made transparent; maximised, the window shows a
    larger grid. Saved, the icon differs from the picture in that pixel alone."""
    session = run.session
    convert_logo(run, "多尺寸(16~256)")
    editor = run.open_editor()
    session.click_device(*session.accessible_centre(None, "48×48"))
    session.click_device(*editor_grid_cell(session, 48, 36, 6))  # in the red quadrant; "透明色" is checked
    fitted = session.accessible_box(None, "图标网格")[2]
    # No window manager here: the whole screen is what maximised means.
    session.xdotool("windowmove", editor, 0, 0)
    session.xdotool("windowsize", editor, *session.screen)
    poll("the grid to grow with the window", lambda: session.accessible_box(None, "图标网格")[2] > fitted)
    session.click_device(*session.accessible_centre("push button", "确定"))
    session.wait_gone(editor)
    expect_logo(icon_images(run.save()), transparent={(48, 36, 6)})
    run.click(QUIT)
    run.expect_exit_code_zero()


def keys_and_folders(run):
    """Ctrl+O and Ctrl+S. The second picture is typed without its folder and the
    save dialog is accepted as proposed: both dialogs start beside the picture."""
    session = run.session
    run.click(BOTH)
    session.key(run.main, "ctrl+o")
    session.answer_message("打开文件")
    session.choose_file(OPEN_TITLE, run.picture_path(PICTURE16))
    session.answer_message("打开文件")
    session.choose_file(OPEN_TITLE, os.path.basename(run.picture_path(PICTURE32)))
    run.click(CONVERT)
    session.key(run.main, "ctrl+s")
    dialog = session.window(SAVE_TITLE)
    session.key(dialog, "Return")
    session.wait_gone(dialog)
    path = session.path("picture32.ico")
    poll("picture32.ico to be written", lambda: os.path.exists(path))
    with open(path, "rb") as file:
        expect_bytes(file.read(), icon_file(IconImage(PICTURE16), IconImage(PICTURE32)))
    run.click(QUIT)
    run.expect_exit_code_zero()


def no_ghost(run):
    """A banner converted, edited and saved under a name typed without ".ico"; then
    a red circle on a transparent background converted, and a transparent
    cell painted red: nothing of the banner shows through."""
    banner = run.session.path("banner.png")
    with open(banner, "wb") as file:
        file.write(png_rgba(80, 20, lambda x, y: (x * 3, 200 - y * 9, 90, 255)))
    run.click(SINGLE32)
    run.choose_pictures(banner)
    run.click(CONVERT)
    editor = run.open_editor()
    run.click(grid_cell(6, 6, 32), editor)  # "透明色" is checked when the window opens
    run.click(OK_BUTTON, editor)
    run.session.wait_gone(editor)
    expect(len(run.save("banner", written="banner.ico")) == 3262, "the banner icon has the wrong length")

    def inside(x, y):
        return (x - 15.5) ** 2 + (y - 15.5) ** 2 < 100

    circle = run.session.path("circle.png")
    with open(circle, "wb") as file:
        file.write(png_rgba(32, 32, lambda x, y: (255, 0, 0, 255) if inside(x, y) else (0, 0, 0, 0)))
    run.choose_pictures(circle)
    run.click(CONVERT)
    expected = IconImage(Picture(32, lambda x, y: RED if inside(x, y) else (0, 0, 0)))
    for y in range(32):
        for x in range(32):
            if not inside(x, y):
                expected.make_transparent(x, y)
    shown = run.icon_canvas(32)
    for (x, y), colour in shown.items():
        want = RED if inside(x, y) else checkerboard(x, y)
        expect(colour == want, f"icon canvas shows {colour} at {(x, y)}, expected {want}")

    editor = run.open_editor()
    run.click(PALETTE_RADIO, editor)
    run.choose_red(editor)
    run.click(grid_cell(0, 0, 32), editor)
    run.click(OK_BUTTON, editor)
    run.session.wait_gone(editor)
    expected.paint(0, 0, RED)
    expect_bytes(run.save("circle.ico"), icon_file(expected))
    run.click(QUIT)
    run.expect_exit_code_zero()


def proportions(run):
    """"保持比例": a 64x16 banner of 2x2 blocks fills rows 12 to 19 of the 32x32 icon,
    each block one pixel, with transparent margins."""
    def block(x, y):
        return (x // 2 * 8, 60 + y // 2 * 20, 255 - x // 2 * 8)

    banner = run.session.path("blocks.png")
    with open(banner, "wb") as file:
        file.write(png_rgba(64, 16, lambda x, y: (*block(x, y), 255)))
    run.click(SINGLE32)
    run.click(KEEP_PROPORTIONS)
    run.choose_pictures(banner)
    run.click(CONVERT)
    expected = IconImage(Picture(32, lambda x, y: block(2 * x, 2 * (y - 12)) if 12 <= y < 20 else (0, 0, 0)))
    for y in list(range(12)) + list(range(20, 32)):
        for x in range(32):
            expected.make_transparent(x, y)
    expect_bytes(run.save(), icon_file(expected))
    run.click(QUIT)
    run.expect_exit_code_zero()


def drawing_and_webp(run):
    """An SVG for 16x16, drawn 1000 pixels wide so that only a rendering at
    16x16 gives its cells exactly, and a lossless WebP for 32x32, both chosen
    through the real dialog."""
    svg = run.session.path("picture16.svg")
    with open(svg, "wb") as file:
        file.write(SPECKLED16.svg(62.5))
    png = run.session.path("picture32.png")
    with open(png, "wb") as file:
        file.write(PICTURE32.png())
    webp = run.session.path("picture32.webp")
    subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", png, "-o", webp], check=True)
    run.click(BOTH)
    run.choose_pictures(svg, webp)
    run.click(CONVERT)
    expect_bytes(run.save(), icon_file(IconImage(SPECKLED16), IconImage(PICTURE32)))
    run.click(QUIT)
    run.expect_exit_code_zero()


def centred(run):
    """On the 1024x768 screen of a small laptop the window opens in the middle."""
    expect_centred(run)
    run.click(QUIT)
    run.expect_exit_code_zero()


def several_pictures(run):
    """A 16x16 and a 32x32 PNG drawn by hand and a large SVG chosen at once in
    多尺寸: the 16 and 32 images are the PNGs pixel for pixel, every size above
    32 is the drawing (20 to 30 are made from the 32x32 picture, the smallest
    larger one); the preview says how many pictures it took."""
    session = run.session
    paths = [session.path(name) for name in ("icon-16.png", "icon-32.png", "icon.svg")]
    for path, data in zip(paths, (SPECKLED16.png(), PICTURE32.png(), quadrants_svg(LOGO_OPAQUE.quadrants, 4000))):
        with open(path, "wb") as file:
            file.write(data)
    session.click_device(*session.accessible_centre("radio button", "多尺寸(16~256)"))
    run.choose_at_once(*paths)
    session.accessible_centre("label", "3 张图片")
    run.click(CONVERT)
    images = icon_images(run.save())
    for side, rows in images.items():
        if 16 < side < 32:
            continue
        for y in range(side):
            for x in range(side):
                want = ((*SPECKLED16.colour(x, y), 255) if side == 16 else (*PICTURE32.colour(x, y), 255)
                        if side == 32 else LOGO_OPAQUE.at(x, y, side))
                expect(rows[y][x] == want, f"{side}x{side} at {x},{y} is {rows[y][x]}, expected {want}")
    run.click(QUIT)
    run.expect_exit_code_zero()


ICON_FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "ico",
                            "theme-16-32-48-256.ico")


def icon_kept(run):
    """An icon of 16, 32, 48 and 256 written by another program, opened in 多尺寸
    and saved without an edit: its four images come back pixel for pixel."""
    with open(ICON_FIXTURE, "rb") as file:
        original = icon_images(file.read(), (16, 32, 48, 256))
    session = run.session
    session.click_device(*session.accessible_centre("radio button", "多尺寸(16~256)"))
    run.choose_pictures(ICON_FIXTURE)
    run.click(CONVERT)
    saved = icon_images(run.save())
    for side, rows in original.items():
        differing = [(x, y) for y in range(side) for x in range(side) if saved[side][y][x] != rows[y][x]]
        expect(not differing, f"{side}x{side} differs at {differing[:5]}")
    run.click(QUIT)
    run.expect_exit_code_zero()


def favicon(run):
    """The fifth format, found by its accessible name: 16, 32 and 48 as 32-bit
    bitmaps with their masks, in a file of 15,086 bytes."""
    convert_logo(run, "网站图标(16,32,48)")
    data = run.save()
    expect(len(data) == 15086, f"the favicon has {len(data)} bytes")
    expect_logo(icon_images(data, FAVICON_SIZES))
    run.click(QUIT)
    run.expect_exit_code_zero()


CASES = {case.__name__: case
         for case in (single16, both_edited, cancel_discards, edit_history, edit_tools, pasted, keys_and_folders,
                      no_ghost, proportions, drawing_and_webp, multi_size, centred, several_pictures, icon_kept,
                      favicon)}
ACCESSIBLE_CASES = {"multi_size", "several_pictures", "icon_kept", "favicon"}
# The screen of a small laptop, where a window placed wrong shows most.
SMALL_SCREEN_CASES = {"centred"}
# At twice the size, a screen made for it.
HIDPI_SCREEN_CASES = {"multi_size"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("case", choices=sorted(CASES))
    arguments = parser.parse_args()
    with XSession(os.path.abspath(arguments.program), arguments.scale,
                  accessible=arguments.case in ACCESSIBLE_CASES,
                  screen=(1024, 768) if arguments.case in SMALL_SCREEN_CASES
                  else (2560, 1600) if arguments.case in HIDPI_SCREEN_CASES and arguments.scale == 2
                  else None) as session:
        try:
            CASES[arguments.case](Run(session))
        except DriveError as failure:
            print(f"{arguments.case} at scale {arguments.scale}: {failure}", file=sys.stderr)
            print(session.program_output(), file=sys.stderr)
            return 1
    print(f"{arguments.case} at scale {arguments.scale}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
