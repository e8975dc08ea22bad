// SPDX-License-Identifier: MIT
#include "pcbview/display_parser.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "pcbview/caller_terminal.h"
#include "pcbview/display_code.h"

namespace tamzo::pcbview {
namespace {

constexpr std::string_view kHangUp = "@HANGUP@";
// Moves further right than this are none.
constexpr int kMaxPositionMove = kScreenColumns;

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

PromptStyle BoardPrompts(const MacroValues& values) {
  PromptStyle style;
  style.more = U"(" + values.Get("TIMELEFT").value_or(U"") + U" min left), (H)elp, More?";
  return style;
}

class DisplayParser {
 public:
  DisplayParser(ScreenSink& sink, const MacroValues& values, const IncludeReader& include,
                const DisplaySettings& settings)
      : screen_(sink, settings.terminal),
        terminal_(screen_),
        values_(values),
        include_(include),
        settings_(settings) {
    PromptStyle style = BoardPrompts(values);
    style.moreColour = BoardColour(style.moreColour);
    style.enterColour = BoardColour(style.enterColour);
    screen_.SetPromptStyle(std::move(style));
  }

  DisplayReport Show(const DisplayFile& file) {
    ShowFile(file);
    screen_.Finish();
    return std::move(report_);
  }

 private:
  // Every file starts in the default colour, with the caller able to stop it.
  void ShowFile(const DisplayFile& file) {
    open_.push_back(file.identity);
    terminal_.SetColour(settings_.defaultColour);
    screen_.SetBreak(true);
    BoardReader reader(file.read, settings_.lfAsNewline);
    for (BoardRead read; !screen_.Stopped() && reader.Next(read);) ShowLine(read.text, read.ended);
    screen_.SetBreak(true);
    open_.pop_back();
    if (reader.BareLfLineEnds() && warned_.insert(file.identity).second) {
      report_.bareLfFiles.push_back(file.name);
    }
  }

  // The first byte of a read may make it an included file or a hang-up, which hides the
  // whole line (the caller would be logged off once the file has been shown). A missing
  // included file hides the line but not its line end. Programs are not run, so lines
  // that start one are shown as text, as the board does when it cannot run them. The
  // terminal sees the reads of a long line as one stream, so only a line end cuts off
  // an escape sequence.
  void ShowLine(std::string_view line, bool ended) {
    if (line.starts_with(kHangUp)) return;
    if (line.starts_with('%')) {
      if (Include(TrimRight(line.substr(1)))) return;
    } else {
      ShowText(line);
    }
    if (!ended) return;
    terminal_.Flush();
    screen_.LineEnd();
  }

  // The board looks for the name as written first: without it, a G variant is not looked
  // for. With it, an ANSI caller gets the G variant where there is one. A file that is
  // open already (one including itself) is not shown again, but it is there: no line end.
  bool Include(std::string_view name) {
    if (!include_ || name.empty()) return false;
    std::optional<DisplayFile> file = include_(name);
    if (!file) return false;
    if (std::optional<DisplayFile> ansi = include_(std::string(name) + "G")) file = std::move(ansi);
    if (!IsOpen(file->identity)) ShowFile(*file);
    return true;
  }

  bool IsOpen(const std::string& identity) const {
    return !identity.empty() && std::ranges::find(open_, identity) != open_.end();
  }

  // A code that is not recognised is text: its '@' is shown and the scan goes on after it.
  void ShowText(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
      const auto code = line[i] == '@' ? RecogniseCode(line.substr(i), colourCodes_) : std::nullopt;
      if (code) {
        Apply(*code);
        i += code->length;
      } else {
        terminal_.Receive(static_cast<unsigned char>(line[i]));
        ++i;
      }
    }
  }

  // A code's own output cuts off any escape sequence that the file's text began.
  void Apply(const DisplayCode& code) {
    if (!code.colour && !IsActionCode(code.name)) return ShowValue(code);
    terminal_.Flush();
    if (code.colour) return ApplyColour(*code.colour);
    const std::string_view name = code.name;
    const int number = code.width.value_or(0);
    if (name == "CLS") {
      ClearScreen();
    } else if (name == "CLREOL") {
      screen_.EraseLine(Erase::kToEnd);
    } else if (name == "POS") {
      // The board never moves left, and a move of more than a screen width is none.
      const int spaces = number - screen_.Column();
      if (spaces > 0 && spaces <= kMaxPositionMove) screen_.PutBlanks(spaces);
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

  // A default colour with a background is sent first, so the clear takes its background.
  // The board sends a home after the clear.
  void ClearScreen() {
    if (settings_.defaultColour > 0x10 && screen_.Attribute() < 0x10) {
      terminal_.SetColour(settings_.defaultColour);
    }
    screen_.ClearScreen();
    screen_.MoveTo(1, 1);
    screen_.ResetLineCount();
  }

  void ShowPrompt(std::string_view name) {
    if (name == "WAIT") return screen_.ShowPrompt(PromptKind::kWait);
    screen_.ShowPrompt(name == "MORE" ? PromptKind::kMore : PromptKind::kPause);
    if (name == "PAUSE") screen_.SetAutoAnswer(false);
  }

  // Values go to the caller as they stand: an '@' in a user's name starts no code, an
  // escape sequence in one is the terminal's.
  void ShowValue(const DisplayCode& code) {
    const std::optional<std::u32string> value = values_.Get(code.name);
    if (value) terminal_.Receive(FitToWidth(*value, code));
  }

  // @X00 and @XFF are no colours: they save and restore the current one.
  void ApplyColour(TextAttribute attribute) {
    if (attribute == 0x00) {
      saved_ = screen_.Attribute();
    } else if (attribute == 0xFF) {
      terminal_.SetColour(BoardColour(saved_));
    } else {
      terminal_.SetColour(BoardColour(attribute));
    }
  }

  // Under a default colour with a background, colours without one take that background.
  TextAttribute BoardColour(TextAttribute attribute) const {
    const TextAttribute base = settings_.defaultColour;
    if (base > 0x10 && attribute < 0x10) attribute |= static_cast<TextAttribute>(base & 0xF0);
    return attribute;
  }

  VirtualScreen screen_;
  CallerTerminal terminal_;
  const MacroValues& values_;
  const IncludeReader& include_;
  const DisplaySettings& settings_;
  std::vector<std::string> open_;  // identities of the files being shown, outermost first
  std::set<std::string> warned_;   // identities of the files in the report
  DisplayReport report_;
  TextAttribute saved_ = kDefaultAttribute;
  bool colourCodes_ = true;
};

}  // namespace

DisplayFile BytesFile(std::string identity, std::string bytes) {
  auto held = std::make_shared<const std::string>(std::move(bytes));
  auto next = std::make_shared<std::size_t>(0);
  ByteSource read = [held, next](std::span<char> buffer) {
    const std::size_t got = held->copy(buffer.data(), buffer.size(), *next);
    *next += got;
    return got;
  };
  return DisplayFile{identity, identity, std::move(read)};
}

DisplayReport ShowDisplayFile(const DisplayFile& file, ScreenSink& sink, const MacroValues& values,
                              const IncludeReader& include, const DisplaySettings& settings) {
  return DisplayParser(sink, values, include, settings).Show(file);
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
