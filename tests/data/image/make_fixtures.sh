#!/usr/bin/env bash
# Regenerates the image fixtures with Pillow and ImageMagick. The pictures are the
# patterns that tests/image/*_test.cpp recompute (PatternPixel, GrayPixel, BitPixel).
# ImageMagick writes TGA rows in memory order and takes the origin from -orient, so a
# proper bottom-up file is made with -flip -orient BottomLeft.
set -euo pipefail
cd "$(dirname "$0")"
py=/usr/bin/python3
$py - <<'PY'
from PIL import Image
def P(x, y):
    if y % 3 == 0:
        return ((40*y) & 255, 200, (17*y+3) & 255, 255-30*y)
    q = x // 3
    r = (q*50 + y*7) & 255
    if x % 5 == 4: r ^= 0x5A
    return (r, (q*q*20 + y*31) & 255, (q*90 + 13) & 255, 255 - ((q*40 + y*9) & 127))
im = Image.new('RGBA', (13, 7))
for y in range(7):
    for x in range(13):
        im.putpixel((x, y), P(x, y))
im.save('pattern.png')
im.convert('RGB').save('pil_24_raw_bottomup.tga')
im.convert('RGB').save('pil_24_rle_bottomup.tga', compression='tga_rle')
im.save('pil_32_rle_topdown.tga', compression='tga_rle', orientation=1)
g = Image.new('LA', (10, 5))
for y in range(5):
    for x in range(10):
        g.putpixel((x, y), ((x*25 + y*3) & 255 if y != 2 else 77, 255 - x*y*5))
g.save('gray.png')
b = Image.new('1', (10, 5))
for y in range(5):
    for x in range(10):
        b.putpixel((x, y), 255 if (x*3 + y) % 4 < 2 else 0)
b.save('bits.png')
PY
convert pattern.png -alpha off -orient TopLeft im_24_raw_topdown.tga
convert pattern.png -alpha off -flip -orient BottomLeft -compress RLE im_24_rle_bottomup.tga
convert pattern.png -orient TopLeft -compress RLE im_32_rle_topdown.tga
convert pattern.png -flip -orient BottomLeft im_32_raw_bottomup.tga
convert pattern.png -alpha off im_rgb_rle.psd
convert pattern.png im_rgba_rle.psd
convert pattern.png -alpha off -compress none im_rgb_raw.psd
convert pattern.png -compress none im_rgba_raw.psd
convert gray.png -alpha off -colorspace gray im_gray_rle.psd
convert gray.png -colorspace gray im_graya_rle.psd
convert gray.png -colorspace gray -compress none im_graya_raw.psd
convert bits.png -depth 1 -type bilevel im_bitmap_rle.psd
convert bits.png -depth 1 -type bilevel -compress none im_bitmap_raw.psd

# Pictures of 640 x 480 pixels, more than any sculpt map has, in a few KB of run-length
# data: a sculpt map read refuses them from the header, other reads decode them.
$py - <<'PY'
import struct
W, H = 640, 480
# TGA, 24-bit run-length: packets of 128 grey pixels.
pix = (b'\xff' + bytes([90, 120, 150])) * (W * H // 128)
open('big_rle.tga', 'wb').write(struct.pack('<BBB5sHHHHBB', 0, 0, 10, bytes(5), 0, 0, W, H, 24, 0x20) + pix)
# Photoshop, grayscale, PackBits rows of 128-byte runs.
row = b'\x81\x60' * 5
psd = b'8BPS' + struct.pack('>H6sHIIHH', 1, bytes(6), 1, H, W, 8, 1)
psd += struct.pack('>III', 0, 0, 0) + struct.pack('>H', 1)
psd += struct.pack('>H', len(row)) * H + row * H
open('big_rle.psd', 'wb').write(psd)
# BMP, 8-bit run-length with a two-colour palette: each row 255 + 255 + 130 pixels.
rows = (b'\xff\x01\xff\x01\x82\x01' + b'\x00\x00') * H + b'\x00\x01'
palette = bytes([0, 0, 0, 0, 150, 120, 90, 0])
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 8, 1, len(rows), 2835, 2835, 2, 2)
offset = 14 + len(info) + len(palette)
open('big_rle.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + info + palette + rows)
PY
