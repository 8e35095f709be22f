#!/usr/bin/env python3
"""Turn the pixel maps in glyphs.txt into the window's BMP glyphs and PNG icon.

Only the standard library is used, so the glyphs can be rebuilt anywhere a
Python 3 exists. The files are written byte by byte rather than through an
image library because Qt and the old toolbars that inspired these glyphs care
about the exact layout: a 4-bit or 8-bit palette BMP with a plain 40-byte
header, and a small indexed PNG for the icon.

Usage: glyphs.py [SOURCE] [OUTPUT_DIR]   (defaults: glyphs.txt beside this
script, and the script's own folder)

Source format, one block per output file:

    == NAME FORMAT BITS        FORMAT is bmp or png, BITS the bits per pixel
    X = R G B [A]  note        one legend line per colour; its order is the
                               palette order; A (alpha) is for PNG only
    --                         the rows follow, one character per pixel,
    ....                       top row first, until a blank line

Lines starting with '#' are comments.
"""

import os
import struct
import sys
import zlib


class MapError(Exception):
    pass


def parse(text):
    """Read every block; return a list of (name, format, bits, palette, rows)."""
    blocks = []
    current = None
    in_rows = False
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip()
        if in_rows:
            if not line:
                in_rows = False
                current = None
                continue
            current["rows"].append(line)
            continue
        if not line or line.lstrip().startswith("#"):
            continue
        if line.startswith("=="):
            parts = line[2:].split()
            if len(parts) != 3 or parts[1] not in ("bmp", "png") or parts[2] not in ("1", "2", "4", "8"):
                raise MapError(f"line {number}: expected '== NAME bmp|png BITS'")
            current = {"name": parts[0], "format": parts[1], "bits": int(parts[2]),
                       "legend": {}, "palette": [], "rows": [], "line": number}
            blocks.append(current)
        elif current is None:
            raise MapError(f"line {number}: text outside a block")
        elif line == "--":
            in_rows = True
        else:
            key, _, rest = line.partition("=")
            key = key.strip()
            fields = rest.split()
            if len(key) != 1 or len(fields) < 3:
                raise MapError(f"line {number}: expected 'X = R G B [A]'")
            values = []
            for field in fields[:4]:
                if not field.isdigit():
                    break
                values.append(int(field))
            if len(values) < 3 or any(v > 255 for v in values):
                raise MapError(f"line {number}: colour components must be 0..255")
            if key in current["legend"]:
                raise MapError(f"line {number}: '{key}' defined twice")
            if len(values) == 3:
                values.append(255)
            current["legend"][key] = len(current["palette"])
            current["palette"].append(tuple(values))

    for block in blocks:
        rows = block["rows"]
        where = f"{block['name']} (line {block['line']})"
        if not rows:
            raise MapError(f"{where}: no rows")
        width = len(rows[0])
        if any(len(r) != width for r in rows):
            raise MapError(f"{where}: rows differ in length")
        if len(block["palette"]) > (1 << block["bits"]):
            raise MapError(f"{where}: too many colours for {block['bits']} bits")
        if block["format"] == "bmp" and any(c[3] != 255 for c in block["palette"]):
            raise MapError(f"{where}: BMP glyphs have no alpha")
        unknown = {c for r in rows for c in r} - set(block["legend"])
        if unknown:
            raise MapError(f"{where}: characters not in the legend: {''.join(sorted(unknown))}")
        block["indices"] = [[block["legend"][c] for c in r] for r in rows]
    return blocks


def pack_row(indices, bits):
    """Pack palette indices MSB-first, the order both BMP and PNG use."""
    out = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(indices), per_byte):
        byte = 0
        chunk = indices[start:start + per_byte]
        for i in range(per_byte):
            byte = (byte << bits) | (chunk[i] if i < len(chunk) else 0)
        out.append(byte)
    return bytes(out)


def bmp_bytes(block):
    bits = block["bits"]
    rows = block["indices"]
    width, height = len(rows[0]), len(rows)
    colours = 1 << bits
    # The full palette is written, padded with black, so readers that trust
    # the bit depth over the colour count still find every entry.
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b, _ in block["palette"])
    palette += b"\0\0\0\0" * (colours - len(block["palette"]))
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(pack_row(r, bits).ljust(stride, b"\0") for r in reversed(rows))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels),
                       2835, 2835, colours, 0)
    return header + info + palette + pixels


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_bytes(block):
    bits = block["bits"]
    rows = block["indices"]
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + pack_row(r, bits) for r in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bits, 3, 0, 0, 0))
    out += png_chunk(b"PLTE", b"".join(bytes(c[:3]) for c in block["palette"]))
    alphas = [c[3] for c in block["palette"]]
    while alphas and alphas[-1] == 255:
        alphas.pop()
    if alphas:
        out += png_chunk(b"tRNS", bytes(alphas))
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    source = argv[1] if len(argv) > 1 else os.path.join(here, "glyphs.txt")
    target = argv[2] if len(argv) > 2 else here
    try:
        with open(source, encoding="utf-8") as f:
            blocks = parse(f.read())
    except (OSError, MapError) as e:
        print(f"glyphs.py: {e}", file=sys.stderr)
        return 1
    for block in blocks:
        data = bmp_bytes(block) if block["format"] == "bmp" else png_bytes(block)
        with open(os.path.join(target, block["name"]), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
