"""Writes a macOS icon file (.icns) from PNG images, every entry a PNG:

    python3 packaging/macos/write_icns.py OUTPUT.icns IMAGE.png...

Each image is stored under the entry types of its pixel size, at 1x and as the @2x image of half
that size, as Apple's iconutil stores them:

    16: icp4            32: icp5, ic11 (16@2x)     64: ic12 (32@2x)
    128: ic07           256: ic08, ic13 (128@2x)   512: ic09, ic14 (256@2x)
    1024: ic10 (512@2x)

The file is the "icns" magic and its length, then each entry as its type, its length (the 8 bytes
of type and length included) and its PNG, in the order above. An image of another size, or a file
that is not a PNG, is refused. The same images give the same bytes."""

import struct
import sys

ENTRY_TYPES = {
    16: [b"icp4"],
    32: [b"icp5", b"ic11"],
    64: [b"ic12"],
    128: [b"ic07"],
    256: [b"ic08", b"ic13"],
    512: [b"ic09", b"ic14"],
    1024: [b"ic10"],
}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data):
    """The (width, height) of a PNG, read from its IHDR chunk."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def icns(images):
    """The bytes of an .icns file holding each PNG of `images` under the types of its size."""
    by_size = {}
    for data in images:
        width, height = png_size(data)
        if width != height or width not in ENTRY_TYPES:
            raise ValueError("no icns entry for a %dx%d image" % (width, height))
        by_size[width] = data
    body = b""
    for size, types in sorted(ENTRY_TYPES.items()):
        if size in by_size:
            for kind in types:
                body += kind + struct.pack(">I", 8 + len(by_size[size])) + by_size[size]
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def entries(data):
    """The (type, payload) entries of an .icns file, in order; ValueError if it is malformed."""
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        raise ValueError("not an icns file of its stated length")
    found, offset = [], 8
    while offset < len(data):
        kind, length = data[offset:offset + 4], struct.unpack(">I", data[offset + 4:offset + 8])[0]
        if length < 8 or offset + length > len(data):
            raise ValueError("entry %r overruns the file" % kind)
        found.append((kind.decode("ascii"), data[offset + 8:offset + length]))
        offset += length
    return found


def main(arguments):
    if len(arguments) < 2:
        sys.exit("usage: write_icns.py OUTPUT.icns IMAGE.png...")
    images = []
    for path in arguments[1:]:
        with open(path, "rb") as image:
            images.append(image.read())
    try:
        data = icns(images)
    except ValueError as error:
        sys.exit("write_icns.py: %s" % error)
    with open(arguments[0], "wb") as output:
        output.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
