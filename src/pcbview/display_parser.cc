#include "pcbview/display_parser.h"

#include <cstddef>
#include <optional>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr char kEndOfFile = '\x1A';  // DOS editors end text files with Ctrl-Z
constexpr std::size_t kMaxCodeName = 20;

struct NamedCode {
  std::string_view name;
  void (*apply)(VirtualScreen&);
};

constexpr NamedCode kNamedCodes[] = {
    {"CLS", [](VirtualScreen& s) { s.ClearScreen(); }},
    {"CLREOL", [](VirtualScreen& s) { s.ClearToEndOfLine(); }},
    {"MORE", [](VirtualScreen& s) { s.ShowPrompt(PromptKind::kMore); }},
    {"PAUSE", [](VirtualScreen& s) { s.ShowPrompt(PromptKind::kPause); }},
    {"WAIT", [](VirtualScreen& s) { s.ShowPrompt(PromptKind::kWait); }},
    {"POFF", [](VirtualScreen& s) { s.SetAutoMore(false); }},
    {"PON", [](VirtualScreen& s) { s.SetAutoMore(true); }},
};

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_';
}

// The name between "@" and the closing "@" of a code, or empty when text starts no code.
std::string_view CodeName(std::string_view text) {
  for (std::size_t i = 1; i < text.size() && i <= kMaxCodeName + 1; ++i) {
    if (text[i] == '@') return i > 1 ? text.substr(1, i - 1) : std::string_view();
    if (!IsNameChar(text[i])) break;
  }
  return {};
}

// The column of "POS:nn", or nothing when the name is not a valid position code.
std::optional<int> PositionColumn(std::string_view name) {
  constexpr std::string_view kPrefix = "POS:";
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size() || name.size() > 7) {
    return std::nullopt;
  }
  int column = 0;
  for (char c : name.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    column = column * 10 + (c - '0');
  }
  if (column < 1) return std::nullopt;
  return column;
}

class DisplayParser {
 public:
  explicit DisplayParser(VirtualScreen& screen) : screen_(screen) {}

  void Show(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == kEndOfFile) return;
      const std::size_t used = bytes[i] == '@' ? ApplyCode(bytes.substr(i)) : 0;
      if (used == 0) {
        ShowByte(static_cast<unsigned char>(bytes[i]));
        ++i;
      } else {
        i += used;
      }
    }
  }

 private:
  // Acts on the code at the start of text and returns its length; 0 when it is text.
  std::size_t ApplyCode(std::string_view text) {
    if (text.size() >= 4 && text[1] == 'X') {
      const auto background = HexDigit(text[2]);
      const auto foreground = HexDigit(text[3]);
      if (background && foreground) {
        ApplyColour(static_cast<TextAttribute>(*background << 4 | *foreground));
        return 4;
      }
    }
    const std::string_view name = CodeName(text);
    if (name.empty()) return 0;
    if (const auto column = PositionColumn(name)) {
      screen_.PadToColumn(*column);
      return name.size() + 2;
    }
    for (const NamedCode& code : kNamedCodes) {
      if (code.name == name) {
        code.apply(screen_);
        return name.size() + 2;
      }
    }
    // An unknown code is shown as it stands, as a whole, so that its closing "@"
    // cannot start another code.
    for (std::size_t k = 0; k < name.size() + 2; ++k) {
      screen_.Put(Cp437ToCodePoint(static_cast<unsigned char>(text[k])));
    }
    return name.size() + 2;
  }

  // @X00 and @XFF are no colours: they save and restore the current one.
  void ApplyColour(TextAttribute attribute) {
    if (attribute == 0x00) {
      saved_ = screen_.attribute();
    } else if (attribute == 0xFF) {
      screen_.SetAttribute(saved_);
    } else {
      screen_.SetAttribute(attribute);
    }
  }

  void ShowByte(unsigned char byte) {
    switch (byte) {
      case '\r':
        screen_.CarriageReturn();
        break;
      case '\n':
        screen_.NewLine();
        break;
      case '\t':
        screen_.Tab();
        break;
      case '\b':
        screen_.Backspace();
        break;
      case '\f':
        screen_.ClearScreen();
        break;
      case '\0':
      case '\a':
        break;  // a terminal shows nothing for these
      default:
        screen_.Put(Cp437ToCodePoint(byte));
    }
  }

  VirtualScreen& screen_;
  TextAttribute saved_ = kDefaultAttribute;
};

}  // namespace

void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen) {
  DisplayParser(screen).Show(bytes);
}

VirtualScreen ParseDisplayFile(std::string_view bytes) {
  VirtualScreen screen;
  ShowDisplayFile(bytes, screen);
  return screen;
}

}  // namespace tamzo::pcbview
