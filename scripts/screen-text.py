"""Prints the text OCR reads in what is drawn on an Xvfb screen (its -fbdir XWD file).

    screen-text.py SCREEN [--save FILE.png]

The screen's root is black (Xvfb -br); the drawn windows are cut out together, scaled up
three times (the panel's text is small for OCR) and given to tesseract as dark text on a
light ground. Exits 1 while nothing but the root is drawn.
"""

import struct
import subprocess
import sys
import tempfile
import zlib


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[6], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        sys.exit(f"{path}: {bits_per_pixel} bits a pixel, not 32")
    offset = header_size + ncolors * 12
    pixel = "<I" if byte_order == 0 else ">I"
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start:start + width * 4]
        rows.append([struct.unpack_from(pixel, line, 4 * x)[0] & 0xFFFFFF for x in range(width)])
    return rows


def write_png(path, grey):
    """Grey rows as an 8-bit greyscale PNG."""
    height, width = len(grey), len(grey[0])
    raw = b"".join(b"\x00" + bytes(row) for row in grey)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def luma(value):
    r, g, b = value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF
    return (299 * r + 587 * g + 114 * b) // 1000


def main():
    args = sys.argv[1:]
    save = None
    if "--save" in args:
        i = args.index("--save")
        save = args[i + 1]
        del args[i:i + 2]
    rows = read_xwd(args[0])
    drawn = [(x, y) for y, row in enumerate(rows) for x, v in enumerate(row) if v]
    if not drawn:
        return 1
    left = min(x for x, _ in drawn)
    right = max(x for x, _ in drawn) + 1
    top = min(y for _, y in drawn)
    bottom = max(y for _, y in drawn) + 1
    grey = [[luma(v) for v in row[left:right]] for row in rows[top:bottom]]
    if save:
        write_png(save, grey)
    mean = sum(map(sum, grey)) / ((right - left) * (bottom - top))
    if mean < 128:  # a dark look: light text on dark ground
        grey = [[255 - v for v in row] for row in grey]
    scale = 3
    width, height = (right - left) * scale, (bottom - top) * scale
    body = bytearray()
    for row in grey:
        line = bytes(v for v in row for _ in range(scale))
        body += line * scale
    image = b"P5 %d %d 255\n" % (width, height) + bytes(body)
    with tempfile.NamedTemporaryFile(suffix=".pgm") as f:
        f.write(image)
        f.flush()
        result = subprocess.run(["tesseract", f.name, "stdout"], capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        return 2
    print(result.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
