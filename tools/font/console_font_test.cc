// SPDX-License-Identifier: MIT
// The console font that pcbview embeds, read back as a browser would: the WOFF tables
// inflate to their lengths and checksums, and every code page 437 character maps to a
// glyph whose outline covers exactly the pixels of its bitmap in unifont.hex.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pcbview/console_font.h"
#include "platform/cp437.h"
#include "sfnt_checksum.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned U16(const Bytes& b, std::size_t at) {
  return static_cast<unsigned>(b.at(at) << 8 | b.at(at + 1));
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) << 16 | U16(b, at + 2);
}

int S16(const Bytes& b, std::size_t at) {
  return static_cast<std::int16_t>(U16(b, at));
}

Bytes FromBase64(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(digits.find(c));
    if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  return out;
}

/// The font's tables, inflated, each checked against its directory entry.
std::map<std::string, Bytes> WoffTables(const Bytes& woff) {
  std::map<std::string, Bytes> tables;
  EXPECT_EQ(U32(woff, 0), 0x774F4646u);  // "wOFF"
  EXPECT_EQ(U32(woff, 8), woff.size());
  for (unsigned i = 0; i < U16(woff, 12); ++i) {
    const std::size_t entry = 44 + 20 * i;
    const std::string tag(woff.begin() + static_cast<long>(entry),
                          woff.begin() + static_cast<long>(entry) + 4);
    const std::uint32_t offset = U32(woff, entry + 4), stored = U32(woff, entry + 8),
                        length = U32(woff, entry + 12);
    Bytes table(length);
    if (stored == length) {
      std::copy_n(woff.begin() + offset, length, table.begin());
    } else {
      uLongf size = length;
      EXPECT_EQ(uncompress(table.data(), &size, woff.data() + offset, stored), Z_OK) << tag;
      EXPECT_EQ(size, length) << tag;
    }
    Bytes summed = table;
    if (tag == "head") std::fill_n(summed.begin() + 8, 4, 0);  // the adjustment is left out
    EXPECT_EQ(tamzo::font::SfntChecksum(summed), U32(woff, entry + 16)) << tag;
    tables[tag] = table;
  }
  return tables;
}

/// The glyph that cmap's format 4 subtable gives a code point (0 when none).
unsigned GlyphOf(const Bytes& cmap, unsigned point) {
  std::size_t sub = 0;
  for (unsigned i = 0; i < U16(cmap, 2); ++i) {
    if (U16(cmap, 4 + 8 * i) == 3 && U16(cmap, 6 + 8 * i) == 1) sub = U32(cmap, 8 + 8 * i);
  }
  const unsigned segments = U16(cmap, sub + 6) / 2;
  for (unsigned s = 0; s < segments; ++s) {
    const unsigned end = U16(cmap, sub + 14 + 2 * s),
                   start = U16(cmap, sub + 16 + 2 * (segments + s));
    if (point < start || point > end) continue;
    EXPECT_EQ(U16(cmap, sub + 16 + 6 * segments + 2 * s), 0u);  // no glyph index array
    return (point + U16(cmap, sub + 16 + 4 * segments + 2 * s)) & 0xFFFF;
  }
  return 0;
}

/// The contours of a glyph of straight lines, in font units.
std::vector<std::vector<std::pair<int, int>>> Contours(const Bytes& glyf, std::size_t at,
                                                       std::size_t end) {
  std::vector<std::vector<std::pair<int, int>>> contours;
  if (at == end) return contours;
  const int count = S16(glyf, at);
  std::vector<unsigned> ends;
  for (int c = 0; c < count; ++c)
    ends.push_back(U16(glyf, at + 10 + 2 * static_cast<std::size_t>(c)));
  std::size_t p = at + 10 + 2 * static_cast<std::size_t>(count);
  p += 2 + U16(glyf, p);
  const unsigned points = ends.back() + 1;
  std::vector<std::uint8_t> flags;
  while (flags.size() < points) {
    const std::uint8_t flag = glyf.at(p++);
    EXPECT_TRUE(flag & 0x01) << "a point off the curve";
    flags.push_back(flag);
    if (flag & 0x08) flags.insert(flags.end(), glyf.at(p++), flag);
  }
  std::vector<int> xs, ys;
  for (auto [coords, shortBit, sameBit] :
       {std::tuple{&xs, 0x02, 0x10}, std::tuple{&ys, 0x04, 0x20}}) {
    int value = 0;
    for (std::uint8_t flag : flags) {
      if (flag & shortBit) {
        value += (flag & sameBit) ? glyf.at(p) : -glyf.at(p);
        ++p;
      } else if (!(flag & sameBit)) {
        value += S16(glyf, p);
        p += 2;
      }
      coords->push_back(value);
    }
  }
  unsigned first = 0;
  for (unsigned last : ends) {
    contours.emplace_back();
    for (unsigned i = first; i <= last; ++i) contours.back().emplace_back(xs[i], ys[i]);
    first = last + 1;
  }
  return contours;
}

/// The glyph's 16 rows of 8 pixels, a pixel set where its centre lies inside the outline.
std::vector<unsigned> Raster(const std::vector<std::vector<std::pair<int, int>>>& contours) {
  std::vector<unsigned> rows(16, 0);
  for (int row = 0; row < 16; ++row) {
    for (int x = 0; x < 8; ++x) {
      const double px = (x + 0.5) * 4, py = 56 - (row + 0.5) * 4;  // 4 units a pixel, 14 rows up
      bool inside = false;
      for (const auto& contour : contours) {
        for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
          const auto [xi, yi] = contour[i];
          const auto [xj, yj] = contour[j];
          if ((yi > py) != (yj > py) &&
              px < xj + (py - yj) * (xi - xj) / static_cast<double>(yi - yj)) {
            inside = !inside;
          }
        }
      }
      if (inside) rows[static_cast<std::size_t>(row)] |= 0x80u >> x;
    }
  }
  return rows;
}

std::map<unsigned, std::vector<unsigned>> HexBitmaps() {
  std::map<unsigned, std::vector<unsigned>> bitmaps;
  std::ifstream in(PCBVIEW_UNIFONT_HEX);
  for (std::string line; std::getline(in, line);) {
    if (line.size() != 37 || line[4] != ':') continue;
    std::vector<unsigned> rows;
    for (std::size_t r = 0; r < 16; ++r)
      rows.push_back(static_cast<unsigned>(std::stoul(line.substr(5 + 2 * r, 2), nullptr, 16)));
    bitmaps[static_cast<unsigned>(std::stoul(line.substr(0, 4), nullptr, 16))] = rows;
  }
  return bitmaps;
}

TEST(ConsoleFont, EveryCp437GlyphHasTheOutlineOfItsUnifontBitmap) {
  std::map<std::string, Bytes> tables =
      WoffTables(FromBase64(tamzo::pcbview::ConsoleFontWoffBase64()));
  for (const char* tag :
       {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
    EXPECT_TRUE(tables.contains(tag)) << tag;
  }
  const std::map<unsigned, std::vector<unsigned>> hex = HexBitmaps();
  if (hex.empty()) GTEST_SKIP() << PCBVIEW_UNIFONT_HEX << " is not here";
  const Bytes &cmap = tables["cmap"], &loca = tables["loca"], &glyf = tables["glyf"];
  ASSERT_EQ(U16(tables["head"], 50), 1u);  // long offsets in loca
  for (int byte = 1; byte < 256; ++byte) {
    const unsigned point = tamzo::Cp437ToCodePoint(static_cast<unsigned char>(byte));
    const unsigned glyph = GlyphOf(cmap, point);
    ASSERT_NE(glyph, 0u) << "byte " << byte << " has no glyph";
    ASSERT_TRUE(hex.contains(point)) << point;
    EXPECT_EQ(Raster(Contours(glyf, U32(loca, 4 * glyph), U32(loca, 4 * glyph + 4))), hex.at(point))
        << "byte " << byte << ", U+" << std::hex << point;
  }
}

}  // namespace
