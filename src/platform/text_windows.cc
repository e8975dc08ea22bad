// SPDX-License-Identifier: MIT
#include "platform/text_windows.h"

#include <algorithm>

namespace tamzo {
namespace {

constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHorizontal = 196, kVertical = 179, kLeftTee = 195, kRightTee = 180;
constexpr uint8_t kShadowAttr = 0x08;  // dark grey on black

}  // namespace

bool TextWindows::IsOpen(int handle) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const Window& w) { return w.handle == handle; });
}

void TextWindows::OpenTextWindow(int handle, WindowLayout layout) {
  if (layout.row1 > layout.row2) std::swap(layout.row1, layout.row2);
  if (layout.col1 > layout.col2) std::swap(layout.col1, layout.col2);
  if (handle < 1 || handle > kMaxHandle) return;
  if (!(layout.row1 > 2 && layout.col1 > 1 && layout.row2 < TextScreen::kRows &&
        layout.col2 < TextScreen::kCols)) {
    return;
  }
  CloseTextWindow(handle);
  Window w{handle,
           layout,
           layout.row1 - 1,
           layout.col1 - 1,
           std::min(layout.row2 + 2, TextScreen::kRows),
           std::min(layout.col2 + 3, TextScreen::kCols),
           {},
           layout.textFore,
           layout.textBack};
  TextScreen& screen = console_.Screen();
  for (int r = w.top; r <= w.bottom; ++r) {
    for (int c = w.left; c <= w.right; ++c) w.saved.push_back(screen.At(r, c));
  }
  DrawFrame(w);
  windows_.push_back(std::move(w));
  console_.Refresh();
}

void TextWindows::DrawFrame(const Window& w) {
  TextScreen& screen = console_.Screen();
  const WindowLayout& s = w.layout;
  uint8_t frame = MakeAttr(s.frameFore, s.frameBack);
  for (int r = s.row1 - 1; r <= s.row2 + 1; ++r) {
    for (int c = s.col1 - 1; c <= s.col2 + 1; ++c) {
      uint8_t ch = ' ';
      bool topOrBottom = r == s.row1 - 1 || r == s.row2 + 1;
      bool side = c == s.col1 - 1 || c == s.col2 + 1;
      if (topOrBottom && side) {
        ch = r == s.row1 - 1 ? (c == s.col1 - 1 ? kTopLeft : kTopRight)
                             : (c == s.col1 - 1 ? kBottomLeft : kBottomRight);
      } else if (topOrBottom) {
        ch = kHorizontal;
      } else if (side) {
        ch = kVertical;
      }
      screen.Put(r, c, {ch, frame});
    }
  }
  // The shadow darkens what lies two columns to the right and one row below.
  auto shade = [&](int r, int c) {
    if (r < 1 || r > TextScreen::kRows || c < 1 || c > TextScreen::kCols) return;
    screen.Put(r, c, {screen.At(r, c).ch, kShadowAttr});
  };
  for (int r = s.row1; r <= s.row2 + 2; ++r) {
    shade(r, s.col2 + 2);
    shade(r, s.col2 + 3);
  }
  for (int c = s.col1 + 1; c <= s.col2 + 1; ++c) shade(s.row2 + 2, c);
  std::string title = s.title;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (title.empty()) return;
  title = " " + title.substr(0, 15) + " ";
  int width = s.col2 - s.col1 + 1;
  int start = static_cast<int>(title.size()) <= width
                  ? s.col1 + (width - static_cast<int>(title.size())) / 2
                  : s.col1;
  uint8_t attr = MakeAttr(s.highlight, s.frameBack);
  for (int i = 0; i < static_cast<int>(title.size()) && i < width; ++i) {
    screen.Put(s.row1 - 1, start + i, {static_cast<uint8_t>(title[i]), attr});
  }
}

void TextWindows::Restore(const Window& w) {
  TextScreen& screen = console_.Screen();
  size_t i = 0;
  for (int r = w.top; r <= w.bottom; ++r) {
    for (int c = w.left; c <= w.right; ++c) screen.Put(r, c, w.saved[i++]);
  }
}

void TextWindows::CloseTextWindow(int handle) {
  // Windows are closed top first; each puts back what lay under it when it opened.
  for (auto it = windows_.rbegin(); it != windows_.rend();) {
    if (handle != 0 && it->handle != handle) {
      ++it;
      continue;
    }
    Restore(*it);
    it = std::make_reverse_iterator(windows_.erase(std::next(it).base()));
    if (handle != 0) break;
  }
  console_.Refresh();
}

void TextWindows::SetTextWindowColor(int fore, int back) {
  if (Window* w = Current()) {
    w->fore = fore;
    w->back = back;
  }
}

void TextWindows::LocateInTextWindow(int row, int col) {
  if (Window* w = Current()) {
    w->row = row;
    w->col = col;
  }
}

void TextWindows::PutText(Window& w, int col, std::string_view text) {
  if (w.row > Height(w)) {
    ScrollInside(w);
    w.row = Height(w);
  }
  int width = Width(w);
  int room = width - col + 1;
  int count = std::max(0, std::min(static_cast<int>(text.size()), room));
  int row = w.layout.row1 - 1 + w.row;
  if (count > 0) {
    console_.Screen().PutText(row, w.layout.col1 + col - 1,
                              text.substr(0, static_cast<size_t>(count)), MakeAttr(w.fore, w.back));
  }
  w.col = col + count;
}

void TextWindows::ScrollInside(const Window& w) {
  TextScreen& screen = console_.Screen();
  const WindowLayout& s = w.layout;
  for (int r = s.row1; r < s.row2; ++r) {
    for (int c = s.col1; c <= s.col2; ++c) screen.Put(r, c, screen.At(r + 1, c));
  }
  uint8_t blank = MakeAttr(w.fore, w.back);
  for (int c = s.col1; c <= s.col2; ++c) screen.Put(s.row2, c, {' ', blank});
}

void TextWindows::NextRow(Window& w) {
  w.col = 1;
  // Below the last inside row the inside scrolls only when more text comes, so a
  // line printed on the last row leaves the window's layout as drawn.
  if (w.row <= Height(w)) ++w.row;
}

void TextWindows::PrintInTextWindow(int mode, std::string_view text) {
  Window* w = Current();
  if (!w) return;
  int width = Width(*w);
  if (mode == kPrintCenter) {
    int length = static_cast<int>(text.size());
    PutText(*w, length < width ? (width - length) / 2 + 1 : 1, text);
    NextRow(*w);
  } else {
    PutText(*w, w->col, text);
    if (mode == kPrintLine) NextRow(*w);
  }
  console_.Refresh();
}

void TextWindows::DrawTextWindowDivider(int row) {
  Window* w = Current();
  if (!w) return;
  const WindowLayout& s = w->layout;
  uint8_t frame = MakeAttr(s.frameFore, s.frameBack);
  int r = s.row1 - 1 + row;
  TextScreen& screen = console_.Screen();
  screen.Put(r, s.col1 - 1, {kLeftTee, frame});
  for (int c = s.col1; c <= s.col2; ++c) screen.Put(r, c, {kHorizontal, frame});
  screen.Put(r, s.col2 + 1, {kRightTee, frame});
  console_.Refresh();
}

}  // namespace tamzo
