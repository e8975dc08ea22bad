#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the glyphs of code page 437 from GNU Unifont as a small WOFF font, base64-encoded
in a C++ source, so that pcbview's web pages carry the 8x16 console font themselves.

Usage: console_font.py UNIFONT.otf OUTPUT.cc
       console_font.py --notice UNIFONT.otf   (the font's copyright line and version, for
                                              the package's copyright file)
"""
import base64
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The glyphs code page 437 shows for the bytes below 32 and for 127.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"


def main(source, output):
    text = bytes(range(32, 256)).decode("cp437") + CONTROL_GLYPHS
    options = subset.Options()
    options.flavor = "woff"
    options.hinting = False
    options.desubroutinize = True
    options.layout_features = []
    options.name_IDs = ["*"]  # keeps the copyright and licence records
    options.prune_unicode_ranges = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted({ord(c) for c in text}))
    subsetter.subset(font)
    font["head"].modified = font["head"].created  # the same bytes on every build
    out = io.BytesIO()
    font.flavor = "woff"
    font.save(out, reorderTables=True)
    encoded = base64.b64encode(out.getvalue()).decode("ascii")
    lines = [encoded[i:i + 100] for i in range(0, len(encoded), 100)]
    with open(output, "w", encoding="ascii") as cc:
        cc.write("// Generated from GNU Unifont by tools/font/console_font.py; do not edit.\n")
        cc.write("// GNU Unifont: SIL OFL 1.1 or GPL 2+ with the GNU font embedding exception.\n")
        cc.write('#include "pcbview/console_font.h"\n\nnamespace tamzo::pcbview {\n\n')
        cc.write("std::string_view ConsoleFontWoffBase64() {\n  return\n")
        for line in lines:
            cc.write('      "%s"\n' % line)
        cc.write("      ;\n}\n\n}  // namespace tamzo::pcbview\n")


def notice(source):
    names = TTFont(source)["name"]
    copyright_line = names.getDebugName(0) or ""
    for prefix in ("Copyright \u00a9 ", "Copyright (C) ", "Copyright "):
        if copyright_line.startswith(prefix):
            copyright_line = copyright_line[len(prefix):]
            break
    version = (names.getDebugName(5) or "").removeprefix("Version ")
    print(copyright_line)
    print(version)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--notice":
        notice(sys.argv[2])
    elif len(sys.argv) == 3:
        main(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)
