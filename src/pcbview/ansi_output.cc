#include "pcbview/ansi_output.h"

#include <array>
#include <cstddef>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

// DOS numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kErasePrompt = "\r\x1b[0m\x1b[K";
constexpr TextAttribute kAutoPromptAttribute = 0x0E;
constexpr char kCtrlC = '\x03';

bool IsStopKey(char key) {
  return key == 'n' || key == 'N' || key == 'q' || key == 'Q' || key == kCtrlC;
}

std::string RowAnsi(const Row& row) {
  const std::size_t end = VisibleWidth(row);
  std::string out;
  for (std::size_t c = 0; c < end; ++c) {
    if (c == 0 || row.cells[c].attribute != row.cells[c - 1].attribute) {
      out += SgrFor(row.cells[c].attribute);
    }
    AppendUtf8(out, row.cells[c].code_point);
  }
  out += kReset;
  return out + "\n";
}

class AnsiRenderer {
 public:
  AnsiRenderer(Console& console, Interaction interaction)
      : console_(console), interaction_(interaction) {}

  // Returns false when the caller stopped the display at a prompt.
  bool DrawPage(const Page& page) {
    if (page.starts_with_clear) console_.Write(kClearScreen);
    const std::vector<PageLine> lines = LinesInOrder(page);
    int since_prompt = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].prompt) {
        if (!ShowPrompt(lines[i].prompt->kind, lines[i].prompt->attribute)) return false;
        since_prompt = 0;
        continue;
      }
      console_.Write(RowAnsi(*lines[i].row));
      const bool row_follows = i + 1 < lines.size() && lines[i + 1].row;
      if (++since_prompt >= kAutoMoreLines && lines[i].row->auto_more && row_follows &&
          interaction_ == Interaction::kWaitForKeys) {
        if (!ShowPrompt(PromptKind::kMore, kAutoPromptAttribute)) return false;
        since_prompt = 0;
      }
    }
    return true;
  }

 private:
  // Shows a prompt; when waiting, the prompt is erased again as the board does.
  bool ShowPrompt(PromptKind kind, TextAttribute attribute) {
    console_.Write(SgrFor(attribute) + std::string(PromptText(kind)));
    if (interaction_ == Interaction::kShowOnly) {
      console_.Write(std::string(kReset) + "\n");
      return true;
    }
    const bool go_on = kind == PromptKind::kWait ? WaitForEnter() : WaitForKey(kind);
    console_.Write(kErasePrompt);
    return go_on;
  }

  bool WaitForKey(PromptKind kind) {
    const auto timeout = kind == PromptKind::kPause ? std::optional(kPauseTimeout) : std::nullopt;
    const std::optional<char> key = console_.ReadKey(timeout);
    return !key || !IsStopKey(*key);
  }

  bool WaitForEnter() {
    for (;;) {
      const std::optional<char> key = console_.ReadKey(std::nullopt);
      if (!key || *key == '\r' || *key == '\n') return true;
      if (*key == kCtrlC) return false;
    }
  }

  Console& console_;
  Interaction interaction_;
};

}  // namespace

std::string SgrFor(TextAttribute attribute) {
  const int fg = Foreground(attribute);
  const int fg_code = fg < 8 ? 30 + kAnsiOfDos[fg] : 90 + kAnsiOfDos[fg - 8];
  const int bg_code = 40 + kAnsiOfDos[Background(attribute)];
  std::string sgr = "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code);
  if (Blinks(attribute)) sgr += ";5";
  return sgr + "m";
}

void RenderAnsi(const VirtualScreen& screen, Console& console, Interaction interaction) {
  AnsiRenderer renderer(console, interaction);
  for (const Page& page : screen.pages()) {
    if (!renderer.DrawPage(page)) break;
  }
  console.Write(kReset);
}

}  // namespace tamzo::pcbview
