#!/usr/bin/env python3
"""Reads `dbus-send --print-reply` of a StatusNotifierItem's IconPixmap on standard input and
writes each image (ARGB32 in network byte order) as raw RGBA to FOLDER/pixmap-WxH.rgba; prints
the sizes, one a line."""
import re
import sys

folder = sys.argv[1]
text = sys.stdin.read()
# dbus-send prints each image as its width, its height and "array of bytes [ 00 ff ... ]" (hex).
image = re.compile(r'int32 (\d+)\s+int32 (\d+)\s+array of bytes \[([0-9a-f\s]*)\]')
for match in image.finditer(text):
    width, height = int(match.group(1)), int(match.group(2))
    argb = bytes.fromhex(''.join(match.group(3).split()))
    if len(argb) != width * height * 4:
        continue
    rgba = bytearray(len(argb))
    rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4] = argb[1::4], argb[2::4], argb[3::4], argb[0::4]
    with open(f'{folder}/pixmap-{width}x{height}.rgba', 'wb') as out:
        out.write(rgba)
    print(f'{width}x{height}')
