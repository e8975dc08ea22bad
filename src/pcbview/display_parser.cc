// SPDX-License-Identifier: MIT
#include "pcbview/display_parser.h"

#include <cstddef>

#include "pcbview/display_code.h"
#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr char kEndOfFile = '\x1A';  // DOS editors end text files with Ctrl-Z
constexpr std::string_view kHangUp = "@HANGUP@";
// A file that includes itself would otherwise never end.
constexpr int kMaxIncludeDepth = 8;

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

class DisplayParser {
 public:
  DisplayParser(VirtualScreen& screen, const MacroValues& values, const IncludeReader& include)
      : screen_(screen), values_(values), include_(include) {}

  // A line ends at CR, and at a lone LF, as files that came through Unix tools have
  // lost their CRs; the first Ctrl-Z ends the file.
  void Show(std::string_view bytes, int depth) {
    bytes = bytes.substr(0, bytes.find(kEndOfFile));
    while (!bytes.empty()) {
      const std::size_t end = bytes.find_first_of("\r\n");
      std::string_view line = bytes.substr(0, end);
      const bool ended = end != std::string_view::npos;
      std::size_t next = ended ? end + 1 : bytes.size();
      if (ended && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
      bytes.remove_prefix(next);
      ShowLine(line.substr(0, line.find('\0')), ended, depth);
    }
  }

 private:
  // The first byte of a line may make it an included file or a hang-up, which hides the
  // whole line (the caller would be logged off once the file has been shown). A missing
  // included file hides the line but not its line end. Programs are not run, so lines
  // that start one are shown as text, as the board does when it cannot run them.
  void ShowLine(std::string_view line, bool ended, int depth) {
    if (line.starts_with(kHangUp)) return;
    if (line.starts_with('%')) {
      const std::optional<std::string> file =
          include_ && depth < kMaxIncludeDepth ? include_(TrimRight(line.substr(1))) : std::nullopt;
      if (file) return Show(*file, depth + 1);
    } else {
      ShowText(line);
    }
    if (ended) screen_.LineEnd();
  }

  // A code that is not recognised is text: its '@' is shown and the scan goes on after it.
  void ShowText(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
      const auto code = line[i] == '@' ? RecogniseCode(line.substr(i), colourCodes_) : std::nullopt;
      if (code) {
        Apply(*code);
        i += code->length;
      } else {
        ShowByte(static_cast<unsigned char>(line[i]));
        ++i;
      }
    }
  }

  void Apply(const DisplayCode& code) {
    if (code.colour) return ApplyColour(*code.colour);
    if (!IsActionCode(code.name)) return ShowValue(code);
    const std::string_view name = code.name;
    const int number = code.width.value_or(0);
    if (name == "CLS") {
      screen_.ClearScreen();
    } else if (name == "CLREOL") {
      screen_.ClearToEndOfLine();
    } else if (name == "POS") {
      // The board never moves left, and a move of more than a screen width is none.
      const int spaces = number - screen_.Column();
      if (spaces > 0 && spaces <= kScreenColumns) screen_.PadToColumn(number);
    } else if (name == "MORE" || name == "PAUSE" || name == "WAIT") {
      ShowPrompt(name);
    } else if (name == "AUTOMORE") {
      screen_.SetAutoAnswer(true);
    } else if (name == "POFF" || name == "PON") {
      screen_.SetAutoMore(name == "PON");
    } else if (name == "QOFF" || name == "QON") {
      screen_.SetBreak(name == "QON");
    } else if (name == "XOFF" || name == "XON") {
      colourCodes_ = name == "XON";
    } else if (name == "BEEP") {
      screen_.Beep();
    } else if (name == "DELAY") {
      screen_.Delay(number);
    }
  }

  void ShowPrompt(std::string_view name) {
    if (name == "WAIT") return screen_.ShowPrompt(PromptKind::kWait);
    screen_.ShowPrompt(name == "MORE" ? PromptKind::kMore : PromptKind::kPause);
    if (name == "PAUSE") screen_.SetAutoAnswer(false);
  }

  // Values are shown as they stand: an '@' in a user's name starts no code.
  void ShowValue(const DisplayCode& code) {
    const std::optional<std::u32string> value = values_.Get(code.name);
    if (!value) return;
    for (char32_t c : FitToWidth(*value, code)) screen_.Put(c);
  }

  // @X00 and @XFF are no colours: they save and restore the current one.
  void ApplyColour(TextAttribute attribute) {
    if (attribute == 0x00) {
      saved_ = screen_.Attribute();
    } else if (attribute == 0xFF) {
      screen_.SetAttribute(saved_);
    } else {
      screen_.SetAttribute(attribute);
    }
  }

  void ShowByte(unsigned char byte) {
    switch (byte) {
      case '\t':
        screen_.Tab();
        break;
      case '\b':
        screen_.Backspace();
        break;
      case '\f':
        screen_.ClearScreen();
        break;
      case '\a':
        screen_.Beep();
        break;
      default:
        screen_.Put(Cp437ToCodePoint(byte));
    }
  }

  VirtualScreen& screen_;
  const MacroValues& values_;
  const IncludeReader& include_;
  TextAttribute saved_ = kDefaultAttribute;
  bool colourCodes_ = true;
};

}  // namespace

void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen, const MacroValues& values,
                     const IncludeReader& include) {
  DisplayParser(screen, values, include).Show(bytes, 0);
}

VirtualScreen ParseDisplayFile(std::string_view bytes) {
  VirtualScreen screen;
  ShowDisplayFile(bytes, screen, SampleValues(), IncludeReader());
  return screen;
}

const MacroValues& SampleValues() {
  static const MacroValues values = [] {
    std::tm when{};
    when.tm_year = 93;
    when.tm_mday = 1;
    when.tm_hour = 13;
    when.tm_min = 5;
    return MacroValues("PCBoard", when);
  }();
  return values;
}

}  // namespace tamzo::pcbview
