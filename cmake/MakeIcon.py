#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# Packs PNG pictures into one Windows icon file (.ico with PNG entries, as Windows Vista and
# later read them): MakeIcon.py OUT.ico IN.png...  Each PNG's size comes from its header.
import struct
import sys


def main():
    out, pngs = sys.argv[1], sys.argv[2:]
    images = []
    for path in pngs:
        with open(path, 'rb') as f:
            data = f.read()
        if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
            sys.exit(f'{path}: not a PNG file')
        width, height = struct.unpack('>II', data[16:24])
        if width > 256 or height > 256:
            sys.exit(f'{path}: larger than 256 pixels')
        images.append((width, height, data))
    # ICONDIR, then one ICONDIRENTRY per image (256 is written as 0), then the images.
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b'', b''
    for width, height, data in images:
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        offset += len(data)
        blobs += data
    with open(out, 'wb') as f:
        f.write(header + entries + blobs)


main()
