// SPDX-License-Identifier: MIT
// Writes the glyphs of code page 437 from GNU Unifont as a small WOFF font, base64-encoded
// in a C++ source, so that pcbview's web pages carry the 8x16 console font themselves.
// The bitmaps come from unifont.hex (Debian package unifont), each pixel run an outline
// rectangle; the copyright, licence and version records are copied from unifont.otf
// (fonts-unifont), so the cut font names its origin as the whole font does.
//
// Usage: console_font UNIFONT.hex UNIFONT.otf OUTPUT.cc
//        console_font --notice UNIFONT.otf OUTPUT.txt   (the copyright holders and the
//                                                       version, one a line)
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "sfnt_checksum.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Bitmap = std::array<std::uint8_t, 16>;  // 16 rows of 8 pixels, bit 7 leftmost

// Units per pixel; the em is 16 pixels, 14 above the baseline, 2 below.
constexpr int kUnit = 4;
constexpr int kUnitsPerEm = 16 * kUnit;
constexpr int kAscent = 14 * kUnit;
constexpr int kDescent = 2 * kUnit;
constexpr int kAdvance = 8 * kUnit;

[[noreturn]] void Fail(const std::string& message) {
  throw std::runtime_error(message);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put16(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, static_cast<int>(value >> 16));
  Put16(out, static_cast<int>(value & 0xFFFF));
}

void PutTag(Bytes& out, const std::string& tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

void Pad4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

unsigned Get16(const std::string& data, std::size_t at) {
  if (at + 2 > data.size()) Fail("unifont.otf is cut short");
  return static_cast<unsigned>(static_cast<unsigned char>(data[at]) << 8 |
                               static_cast<unsigned char>(data[at + 1]));
}

std::uint32_t Get32(const std::string& data, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(data, at)) << 16 | Get16(data, at + 2);
}

/// The code points that code page 437 shows, with the blank.
std::set<char32_t> Cp437CodePoints() {
  std::set<char32_t> points = {U' '};
  for (int byte = 1; byte < 256; ++byte)
    points.insert(tamzo::Cp437ToCodePoint(static_cast<unsigned char>(byte)));
  return points;
}

/// The 8x16 bitmaps of the wanted code points, from lines "XXXX:32 hex digits".
std::map<char32_t, Bitmap> ReadHexGlyphs(const std::string& path,
                                         const std::set<char32_t>& wanted) {
  std::istringstream lines(ReadFile(path));
  std::map<char32_t, Bitmap> glyphs;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    // 32 hex digits make an 8 x 16 glyph; wider glyphs have 64.
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    const auto point = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (!wanted.contains(point)) continue;
    Bitmap rows{};
    for (std::size_t row = 0; row < 16; ++row) {
      rows[row] =
          static_cast<std::uint8_t>(std::stoul(line.substr(colon + 1 + 2 * row, 2), nullptr, 16));
    }
    glyphs[point] = rows;
  }
  for (char32_t point : wanted) {
    if (!glyphs.contains(point)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
      Fail(path + " has no 8x16 glyph for " + name);
    }
  }
  return glyphs;
}

/// The Windows English name records of unifont.otf, by name ID, as UTF-16BE bytes.
std::map<int, std::string> ReadNames(const std::string& path) {
  const std::string font = ReadFile(path);
  const unsigned tables = Get16(font, 4);
  for (unsigned i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (font.compare(entry, 4, "name") != 0) continue;
    const std::size_t table = Get32(font, entry + 8);
    const unsigned count = Get16(font, table + 2);
    const std::size_t strings = table + Get16(font, table + 4);
    std::map<int, std::string> names;
    for (unsigned r = 0; r < count; ++r) {
      const std::size_t record = table + 6 + 12 * r;
      if (Get16(font, record) != 3 || Get16(font, record + 2) != 1 ||
          Get16(font, record + 4) != 0x409)
        continue;
      const std::size_t at = strings + Get16(font, record + 10);
      const std::size_t length = Get16(font, record + 8);
      if (at + length > font.size()) Fail(path + ": a name record lies outside the file");
      names[static_cast<int>(Get16(font, record + 6))] = font.substr(at, length);
    }
    return names;
  }
  Fail(path + " has no name table");
}

std::string Utf16ToUtf8(const std::string& utf16) {
  std::string out;
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) tamzo::AppendUtf8(out, Get16(utf16, i));
  return out;
}

std::string AsciiToUtf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

struct Rect {
  int x0, x1, top, bottom;  // pixels: columns [x0, x1), rows top..bottom
};

/// The glyph's pixels as rectangles: the runs of each row, a run continued downwards
/// while the rows below have the same run.
std::vector<Rect> Rectangles(const Bitmap& rows) {
  std::vector<Rect> done, open;
  for (int row = 0; row < 16; ++row) {
    std::vector<Rect> next;
    for (int x = 0; x < 8;) {
      if (!(rows[static_cast<std::size_t>(row)] & (0x80 >> x))) {
        ++x;
        continue;
      }
      int end = x;
      while (end < 8 && (rows[static_cast<std::size_t>(row)] & (0x80 >> end))) ++end;
      auto same = std::find_if(open.begin(), open.end(),
                               [&](const Rect& r) { return r.x0 == x && r.x1 == end; });
      if (same != open.end()) {
        next.push_back({x, end, same->top, row});
        open.erase(same);
      } else {
        next.push_back({x, end, row, row});
      }
      x = end;
    }
    done.insert(done.end(), open.begin(), open.end());
    open = next;
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

struct Glyph {
  Bytes data;  // the glyf entry, empty for a blank glyph
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0, points = 0, contours = 0;
};

/// One glyf entry: a clockwise contour of four on-curve points per rectangle, every
/// coordinate a one-byte delta (the cell is 32 x 64 units).
Glyph OutlineGlyph(const Bitmap& rows) {
  const std::vector<Rect> rects = Rectangles(rows);
  Glyph glyph;
  if (rects.empty()) return glyph;
  std::vector<std::pair<int, int>> points;
  for (const Rect& r : rects) {
    const int top = kAscent - r.top * kUnit, bottom = kAscent - (r.bottom + 1) * kUnit;
    points.insert(
        points.end(),
        {{r.x0 * kUnit, top}, {r.x1 * kUnit, top}, {r.x1 * kUnit, bottom}, {r.x0 * kUnit, bottom}});
  }
  glyph.xMin = glyph.xMax = points[0].first;
  glyph.yMin = glyph.yMax = points[0].second;
  for (const auto& [x, y] : points) {
    glyph.xMin = std::min(glyph.xMin, x), glyph.xMax = std::max(glyph.xMax, x);
    glyph.yMin = std::min(glyph.yMin, y), glyph.yMax = std::max(glyph.yMax, y);
  }
  glyph.contours = static_cast<int>(rects.size());
  glyph.points = static_cast<int>(points.size());
  Bytes& out = glyph.data;
  Put16(out, glyph.contours);
  for (int value : {glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax}) Put16(out, value);
  for (int contour = 1; contour <= glyph.contours; ++contour) Put16(out, 4 * contour - 1);
  Put16(out, 0);  // no instructions
  Bytes flags, xs, ys;
  int lastX = 0, lastY = 0;
  for (const auto& [x, y] : points) {
    std::uint8_t flag = 0x01;  // on the curve
    const int dx = x - lastX, dy = y - lastY;
    if (dx == 0) {
      flag |= 0x10;
    } else {
      flag |= static_cast<std::uint8_t>(0x02 | (dx > 0 ? 0x10 : 0));
      xs.push_back(static_cast<std::uint8_t>(dx > 0 ? dx : -dx));
    }
    if (dy == 0) {
      flag |= 0x20;
    } else {
      flag |= static_cast<std::uint8_t>(0x04 | (dy > 0 ? 0x20 : 0));
      ys.push_back(static_cast<std::uint8_t>(dy > 0 ? dy : -dy));
    }
    flags.push_back(flag);
    lastX = x, lastY = y;
  }
  for (const Bytes* part : {&flags, &xs, &ys}) out.insert(out.end(), part->begin(), part->end());
  Pad4(out);
  return glyph;
}

/// cmap with one format 4 subtable for the Unicode and the Windows platform; glyph i + 1
/// is the i-th code point in order, so runs of code points make one segment each.
Bytes CmapTable(const std::vector<char32_t>& points) {
  std::vector<std::array<int, 3>> segments;  // first, last code point, first glyph
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int point = static_cast<int>(points[i]), glyph = static_cast<int>(i) + 1;
    if (!segments.empty() && segments.back()[1] + 1 == point &&
        segments.back()[2] + (point - segments.back()[0]) == glyph) {
      segments.back()[1] = point;
    } else {
      segments.push_back({point, point, glyph});
    }
  }
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const int count = static_cast<int>(segments.size());
  int searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= count * 2) searchRange *= 2, ++entrySelector;
  Bytes sub;
  Put16(sub, 4), Put16(sub, 16 + 8 * count), Put16(sub, 0), Put16(sub, 2 * count);
  Put16(sub, searchRange), Put16(sub, entrySelector), Put16(sub, 2 * count - searchRange);
  for (const auto& s : segments) Put16(sub, s[1]);
  Put16(sub, 0);
  for (const auto& s : segments) Put16(sub, s[0]);
  for (const auto& s : segments) Put16(sub, s[0] == 0xFFFF ? 1 : (s[2] - s[0]) & 0xFFFF);
  for (int i = 0; i < count; ++i) Put16(sub, 0);
  Bytes cmap;
  Put16(cmap, 0), Put16(cmap, 2);
  Put16(cmap, 0), Put16(cmap, 3), Put32(cmap, 20);
  Put16(cmap, 3), Put16(cmap, 1), Put32(cmap, 20);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  return cmap;
}

Bytes NameTable(std::map<int, std::string> names) {
  names[1] = AsciiToUtf16("Unifont");
  names[2] = AsciiToUtf16("Regular");
  names[3] = AsciiToUtf16("Unifont code page 437");
  names[4] = AsciiToUtf16("Unifont");
  names[6] = AsciiToUtf16("Unifont");
  Bytes table, strings;
  Put16(table, 0), Put16(table, static_cast<int>(names.size())),
      Put16(table, 6 + 12 * static_cast<int>(names.size()));
  for (const auto& [id, text] : names) {
    Put16(table, 3), Put16(table, 1), Put16(table, 0x409), Put16(table, id);
    Put16(table, static_cast<int>(text.size())), Put16(table, static_cast<int>(strings.size()));
    strings.insert(strings.end(), text.begin(), text.end());
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

/// The TrueType tables of the font, by tag.
std::map<std::string, Bytes> FontTables(const std::map<char32_t, Bitmap>& bitmaps,
                                        const std::map<int, std::string>& names) {
  std::vector<char32_t> points;
  std::vector<Glyph> glyphs(1);  // glyph 0, .notdef, is blank
  for (const auto& [point, rows] : bitmaps) {
    points.push_back(point);
    glyphs.push_back(OutlineGlyph(rows));
  }
  Bytes glyf, loca, hmtx;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0;
  int minLsb = kAdvance, minRsb = kAdvance, maxExtent = 0;
  for (const Glyph& g : glyphs) {
    Put32(loca, static_cast<std::uint32_t>(glyf.size()));
    glyf.insert(glyf.end(), g.data.begin(), g.data.end());
    Put16(hmtx, kAdvance), Put16(hmtx, g.xMin);
    if (g.contours == 0) continue;
    xMin = std::min(xMin, g.xMin), yMin = std::min(yMin, g.yMin);
    xMax = std::max(xMax, g.xMax), yMax = std::max(yMax, g.yMax);
    maxPoints = std::max(maxPoints, g.points), maxContours = std::max(maxContours, g.contours);
    minLsb = std::min(minLsb, g.xMin), minRsb = std::min(minRsb, kAdvance - g.xMax);
    maxExtent = std::max(maxExtent, g.xMax);
  }
  Put32(loca, static_cast<std::uint32_t>(glyf.size()));
  const int count = static_cast<int>(glyphs.size());

  Bytes head;
  Put32(head, 0x00010000), Put32(head, 0x00010000), Put32(head, 0), Put32(head, 0x5F0F3CF5);
  Put16(head, 0x000B), Put16(head, kUnitsPerEm);
  for (int i = 0; i < 4; ++i)
    Put32(head, 0);  // created, modified: none, so every build is the same
  Put16(head, xMin), Put16(head, yMin), Put16(head, xMax), Put16(head, yMax);
  Put16(head, 0), Put16(head, 8), Put16(head, 2), Put16(head, 1), Put16(head, 0);

  Bytes hhea;
  Put32(hhea, 0x00010000), Put16(hhea, kAscent), Put16(hhea, -kDescent), Put16(hhea, 0);
  Put16(hhea, kAdvance), Put16(hhea, minLsb), Put16(hhea, minRsb), Put16(hhea, maxExtent);
  Put16(hhea, 1), Put16(hhea, 0), Put16(hhea, 0);
  for (int i = 0; i < 5; ++i) Put16(hhea, 0);
  Put16(hhea, count);

  Bytes maxp;
  Put32(maxp, 0x00010000), Put16(maxp, count), Put16(maxp, maxPoints), Put16(maxp, maxContours);
  Put16(maxp, 0), Put16(maxp, 0), Put16(maxp, 2);
  for (int i = 0; i < 8; ++i) Put16(maxp, 0);

  Bytes os2;
  Put16(os2, 4), Put16(os2, kAdvance), Put16(os2, 400), Put16(os2, 5), Put16(os2, 0);
  for (int v : {kAdvance, kUnitsPerEm, 0, kUnit * 2, kAdvance, kUnitsPerEm, 0, kUnitsPerEm / 2})
    Put16(os2, v);
  Put16(os2, kUnit), Put16(os2, kUnit * 8),
      Put16(os2, 0);  // strikeout size, position; family class
  const std::uint8_t panose[10] = {2, 0, 6, 9, 0, 0, 0, 0, 0, 0};  // monospaced
  os2.insert(os2.end(), std::begin(panose), std::end(panose));
  Put32(os2, 0x00000003), Put32(os2, 0), Put32(os2, 0), Put32(os2, 0);  // Latin, Latin-1
  PutTag(os2, "    ");
  Put16(os2, 0x0040);  // regular
  Put16(os2, static_cast<int>(points.front())),
      Put16(os2, static_cast<int>(std::min<char32_t>(points.back(), 0xFFFF)));
  Put16(os2, kAscent), Put16(os2, -kDescent), Put16(os2, 0), Put16(os2, kAscent),
      Put16(os2, kDescent);
  Put32(os2, 0x00000001), Put32(os2, 0x80000000);  // code pages: Latin 1, US (437)
  Put16(os2, 8 * kUnit), Put16(os2, 10 * kUnit), Put16(os2, 0), Put16(os2, ' '), Put16(os2, 0);

  Bytes post;
  Put32(post, 0x00030000), Put32(post, 0), Put16(post, -kUnit), Put16(post, kUnit), Put32(post, 1);
  for (int i = 0; i < 4; ++i) Put32(post, 0);

  return {{"OS/2", os2},
          {"cmap", CmapTable(points)},
          {"glyf", glyf},
          {"head", head},
          {"hhea", hhea},
          {"hmtx", hmtx},
          {"loca", loca},
          {"maxp", maxp},
          {"name", NameTable(names)},
          {"post", post}};
}

/// The WOFF file of the tables, each compressed where that makes it smaller. head gets
/// the checksum adjustment of the whole TrueType font first.
Bytes Woff(std::map<std::string, Bytes> tables) {
  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t sfntSize = 12 + 16 * count, fontSum = 0;
  for (const auto& [tag, table] : tables) {
    sfntSize += static_cast<std::uint32_t>((table.size() + 3) / 4 * 4);
    fontSum += tamzo::font::SfntChecksum(table) * 2;  // once as data, once in its directory entry
  }
  Bytes header;
  Put32(header, 0x00010000), Put16(header, static_cast<int>(count));
  int searchRange = 16, entrySelector = 0;
  while (searchRange * 2 <= static_cast<int>(count) * 16) searchRange *= 2, ++entrySelector;
  Put16(header, searchRange), Put16(header, entrySelector),
      Put16(header, static_cast<int>(count) * 16 - searchRange);
  fontSum += tamzo::font::SfntChecksum(header);
  std::uint32_t offset = 12 + 16 * count;
  for (const auto& [tag, table] : tables) {  // the directory's tags, offsets and lengths
    fontSum += tamzo::font::SfntChecksum(Bytes(tag.begin(), tag.end())) + offset +
               static_cast<std::uint32_t>(table.size());
    offset += static_cast<std::uint32_t>((table.size() + 3) / 4 * 4);
  }
  std::map<std::string, std::uint32_t> checksums;  // head's with the adjustment still 0
  for (const auto& [tag, table] : tables) checksums[tag] = tamzo::font::SfntChecksum(table);
  Bytes& head = tables["head"];
  const std::uint32_t adjustment = 0xB1B0AFBA - fontSum;
  for (int i = 0; i < 4; ++i)
    head[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(adjustment >> (24 - 8 * i));

  Bytes directory, data;
  std::uint32_t dataStart = 44 + 20 * count;
  for (const auto& [tag, table] : tables) {
    Bytes stored(compressBound(static_cast<uLong>(table.size())));
    uLongf storedSize = static_cast<uLongf>(stored.size());
    if (compress2(stored.data(), &storedSize, table.data(), static_cast<uLong>(table.size()), 9) !=
        Z_OK) {
      Fail("zlib could not compress the " + tag + " table");
    }
    if (storedSize >= table.size()) {
      stored = table;
    } else {
      stored.resize(storedSize);
    }
    PutTag(directory, tag), Put32(directory, dataStart + static_cast<std::uint32_t>(data.size()));
    Put32(directory, static_cast<std::uint32_t>(stored.size())),
        Put32(directory, static_cast<std::uint32_t>(table.size()));
    Put32(directory, checksums[tag]);
    data.insert(data.end(), stored.begin(), stored.end());
    Pad4(data);
  }
  Bytes woff;
  PutTag(woff, "wOFF"), Put32(woff, 0x00010000),
      Put32(woff, dataStart + static_cast<std::uint32_t>(data.size()));
  Put16(woff, static_cast<int>(count)), Put16(woff, 0), Put32(woff, sfntSize), Put16(woff, 1),
      Put16(woff, 0);
  for (int i = 0; i < 5; ++i) Put32(woff, 0);  // no metadata, no private data
  woff.insert(woff.end(), directory.begin(), directory.end());
  woff.insert(woff.end(), data.begin(), data.end());
  return woff;
}

std::string Base64(const Bytes& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= bytes[i + 2];
    for (std::size_t d = 0; d < 4; ++d) {
      out.push_back(i + d <= bytes.size() ? kDigits[(group >> (18 - 6 * d)) & 63] : '=');
    }
  }
  return out;
}

void WriteSource(const std::string& path, const std::string& encoded) {
  std::ofstream cc(path, std::ios::binary);
  cc << "// Generated from GNU Unifont by tools/font/console_font.cc; do not edit.\n"
        "// GNU Unifont: SIL OFL 1.1 or GPL 2+ with the GNU font embedding exception.\n"
        "#include \"pcbview/console_font.h\"\n\nnamespace tamzo::pcbview {\n\n"
        "std::string_view ConsoleFontWoffBase64() {\n  return\n";
  for (std::size_t i = 0; i < encoded.size(); i += 100)
    cc << "      \"" << encoded.substr(i, 100) << "\"\n";
  cc << "      ;\n}\n\n}  // namespace tamzo::pcbview\n";
  if (!cc.flush()) Fail("cannot write " + path);
}

/// Writes the copyright holders (without "Copyright ©") and the version (without
/// "Version "), for the package's copyright file.
void WriteNotice(const std::string& otf, const std::string& path) {
  std::map<int, std::string> names = ReadNames(otf);
  std::string copyright = Utf16ToUtf8(names[0]), version = Utf16ToUtf8(names[5]);
  for (const std::string prefix : {"Copyright \u00a9 ", "Copyright (C) ", "Copyright "}) {
    if (copyright.starts_with(prefix)) {
      copyright.erase(0, prefix.size());
      break;
    }
  }
  if (version.starts_with("Version ")) version.erase(0, 8);
  std::ofstream out(path, std::ios::binary);
  out << copyright << "\n" << version << "\n";
  if (!out.flush()) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--notice") {
      WriteNotice(args[1], args[2]);
    } else if (args.size() == 3) {
      std::map<int, std::string> names = ReadNames(args[1]);
      std::erase_if(names, [](const auto& name) {
        return name.first != 0 && name.first != 5 && name.first < 11;
      });
      const auto tables = FontTables(ReadHexGlyphs(args[0], Cp437CodePoints()), names);
      WriteSource(args[2], Base64(Woff(tables)));
    } else {
      std::cerr << "usage: console_font UNIFONT.hex UNIFONT.otf OUTPUT.cc\n"
                   "       console_font --notice UNIFONT.otf OUTPUT.txt\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "console_font: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
