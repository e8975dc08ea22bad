// SPDX-License-Identifier: MIT
#include "pcbview/display_parser.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "pcbview/caller_terminal.h"
#include "pcbview/display_code.h"

namespace tamzo::pcbview {
namespace {

constexpr char kEndOfFile = '\x1A';  // DOS editors end text files with Ctrl-Z
constexpr std::string_view kHangUp = "@HANGUP@";
// The board reads a line in pieces of at most this many bytes.
constexpr std::size_t kReadSize = 2047;
// Moves further right than this are none.
constexpr int kMaxPositionMove = kScreenColumns;

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view UpToEndOfFile(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kEndOfFile));
}

// Every lone LF made a CR LF.
std::string WithCrBeforeLoneLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

PromptStyle BoardPrompts(const MacroValues& values) {
  PromptStyle style;
  style.more = U"(" + values.Get("TIMELEFT").value_or(U"") + U" min left), (H)elp, More?";
  return style;
}

class DisplayParser {
 public:
  DisplayParser(VirtualScreen& screen, const MacroValues& values, const IncludeReader& include,
                const DisplaySettings& settings)
      : screen_(screen),
        terminal_(screen),
        values_(values),
        include_(include),
        settings_(settings) {
    PromptStyle style = BoardPrompts(values);
    style.moreColour = BoardColour(style.moreColour);
    style.enterColour = BoardColour(style.enterColour);
    screen_.SetPromptStyle(std::move(style));
  }

  // Every file starts in the default colour, with the caller able to stop it.
  void Show(const DisplayFile& file) {
    open_.push_back(file.identity);
    screen_.SetAttribute(settings_.defaultColour);
    screen_.SetBreak(true);
    const std::string tidy =
        settings_.lfAsNewline ? WithCrBeforeLoneLf(UpToEndOfFile(file.bytes)) : std::string();
    ShowReads(settings_.lfAsNewline ? std::string_view(tidy) : UpToEndOfFile(file.bytes));
    screen_.SetBreak(true);
    open_.pop_back();
  }

 private:
  // The board reads up to a CR and drops an LF right after it, and one LF at the start
  // of each read, so CR LF LF ends one line. Any other LF goes to the caller as it is:
  // down a row, still in the same column. A read stops after kReadSize bytes, and a NUL
  // ends its text.
  void ShowReads(std::string_view bytes) {
    while (!bytes.empty()) {
      if (bytes.front() == '\n') bytes.remove_prefix(1);
      const std::size_t end = bytes.substr(0, kReadSize).find('\r');
      const bool ended = end != std::string_view::npos;
      const std::string_view read = bytes.substr(0, ended ? end : kReadSize);
      std::size_t next = ended ? end + 1 : read.size();
      if (ended && next < bytes.size() && bytes[next] == '\n') ++next;
      bytes.remove_prefix(next);
      ShowLine(read.substr(0, read.find('\0')), ended);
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

  // An ANSI caller gets the file's G variant where there is one. A file that is open
  // already (one including itself) is not shown again, but it is there: no line end.
  bool Include(std::string_view name) {
    if (!include_ || name.empty()) return false;
    std::optional<DisplayFile> file = include_(std::string(name) + "G");
    if (!file) file = include_(name);
    if (!file) return false;
    if (!IsOpen(file->identity)) Show(*file);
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
      screen_.ClearToEndOfLine();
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
  void ClearScreen() {
    if (settings_.defaultColour > 0x10 && screen_.Attribute() < 0x10) {
      screen_.SetAttribute(settings_.defaultColour);
    }
    screen_.ClearScreen();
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
      screen_.SetAttribute(BoardColour(saved_));
    } else {
      screen_.SetAttribute(BoardColour(attribute));
    }
  }

  // Under a default colour with a background, colours without one take that background.
  TextAttribute BoardColour(TextAttribute attribute) const {
    const TextAttribute base = settings_.defaultColour;
    if (base > 0x10 && attribute < 0x10) attribute |= static_cast<TextAttribute>(base & 0xF0);
    return attribute;
  }

  VirtualScreen& screen_;
  CallerTerminal terminal_;
  const MacroValues& values_;
  const IncludeReader& include_;
  const DisplaySettings& settings_;
  std::vector<std::string> open_;  // identities of the files being shown, outermost first
  TextAttribute saved_ = kDefaultAttribute;
  bool colourCodes_ = true;
};

}  // namespace

bool HasBareLfLineEnds(std::string_view bytes) {
  bytes = UpToEndOfFile(bytes);
  return bytes.find('\n') != std::string_view::npos && bytes.find('\r') == std::string_view::npos;
}

void ShowDisplayFile(const DisplayFile& file, VirtualScreen& screen, const MacroValues& values,
                     const IncludeReader& include, const DisplaySettings& settings) {
  DisplayParser(screen, values, include, settings).Show(file);
}

void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen, const MacroValues& values) {
  ShowDisplayFile(DisplayFile{"", std::string(bytes)}, screen, values, IncludeReader());
}

VirtualScreen ParseDisplayFile(std::string_view bytes) {
  VirtualScreen screen;
  ShowDisplayFile(bytes, screen);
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
