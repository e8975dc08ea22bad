// SPDX-License-Identifier: MIT
#include "boardgen/board_description.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "boardgen/board_error.h"
#include "boardgen/cp437_text.h"

namespace tamzo::boardgen {

namespace {

// Reads a board description, one statement a line, into a Board. Parse cuts the text into lines,
// Line splits each into a Statement and looks its keyword up in a table, and the handler found
// there checks the words and stores them. Keywords that describe a conference act on the one
// opened last, held in current_, until a board-wide keyword closes it. Statements are views into
// the text, which must therefore outlive the parse; the Board gets strings of its own. Errors
// leave as BoardError with source and line number.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One statement: its keyword, its words, and the text after the keyword and one blank.
struct Statement {
  std::string_view keyword;
  std::vector<std::string_view> args;
  std::string_view verbatim;
};

Statement Split(std::string_view line) {
  Statement statement;
  const std::string_view body = Trimmed(line);
  // A keyword standing alone gives npos here, and then both the words and the verbatim text stay
  // empty.
  const std::size_t end = body.find_first_of(" \t");
  statement.keyword = body.substr(0, end);
  if (end != std::string_view::npos) {
    // Measured in the untrimmed line, so further blanks survive on both sides. In "  cfg  0:Local"
    // the keyword starts at 2 and is 3 long, so the text from 6 on is kept, with one leading
    // blank. The first match is the keyword itself, since only blanks stand before it.
    statement.verbatim = line.substr(line.find(statement.keyword) + end + 1);
    statement.args = Words(body.substr(end));
  }
  return statement;
}

// Holds the state of one parse. Parse moves the finished board out, so an object serves for one
// text.
class Parser {
 public:
  explicit Parser(std::string_view source) : source_(source) {}

  Board Parse(std::string_view text);

 private:
  using Handler = void (Parser::*)(const Statement&);
  // A keyword's handler, and whether it describes the conference above it.
  struct Keyword {
    // A member function pointer, so that Line can call each handler in the same way on this
    // parser.
    Handler handler;
    bool inConference;
  };

  void Line(std::string_view line);
  [[noreturn]] void Fail(const std::string& reason) const;
  void Expect(const Statement& s, std::size_t min, std::size_t max) const;
  int Integer(std::string_view word, int min, int max) const;
  double Number(std::string_view word) const;
  std::string Text(std::string_view text) const;
  std::string DirPath(std::string_view word) const;
  Conference& Current(const Statement& s) const;
  void FinishConference();

  void Package(const Statement& s) {
    // Handlers check the number of words first, because args[0] must exist before it is read.
    Expect(s, 1, 1);
    board_.packageDir = DirPath(s.args[0]);
  }
  void Beep(const Statement& s) {
    Expect(s, 1, 1);
    board_.beepHz = Integer(s.args[0], 0, 32767);
  }
  void Sound(const Statement& s);
  void Pcboard(const Statement& s) {
    Expect(s, 1, 1);
    board_.pcboardDir = DirPath(s.args[0]);
  }
  void RunDir(const Statement& s) {
    Expect(s, 1, 1);
    board_.runDir = DirPath(s.args[0]);
  }
  void SysopLevel(const Statement& s) {
    Expect(s, 0, 1);
    // The keyword without a value makes the level empty; leaving the statement out keeps the
    // Board's default of 110.
    board_.sysopLevel = s.args.empty() ? std::string() : Text(s.args[0]);
  }
  void ConferenceFiles(const Statement& s);
  void MenuFile(const Statement& s);
  void PcboardLine(const Statement& s);
  void PcboardLines(const Statement& s);
  void Case(const Statement& s);
  void Records(const Statement& s);
  void ExtraBytes(const Statement& s);
  void AddRecords(const Statement& s);
  // Takes the text unchecked and in order, so blanks inside it are kept and a bare 'cfg' adds an
  // empty line.
  void Cfg(const Statement& s) { board_.menuConfigLines.push_back(Text(s.verbatim)); }
  void TamzoCfg(const Statement& s);
  void Header(const Statement& s) { board_.headerLines.push_back(Text(s.verbatim)); }
  void NewConference(const Statement& s);

  void Public(const Statement& s) {
    Expect(s, 0, 0);
    Current(s).isPublic = true;
  }
  void Private(const Statement& s) {
    Expect(s, 0, 0);
    Current(s).isPublic = false;
  }
  void Security(const Statement& s);
  void TitlePaddingOf(const Statement& s);
  void MessagesOf(const Statement& s);
  void BulletinsOf(const Statement& s);
  void DoorsOf(const Statement& s);
  void DirectoriesOf(const Statement& s);
  void CommandsOf(const Statement& s);
  void CommandOf(const Statement& s);
  std::vector<std::string_view> ListArgs(const Statement& s, ListKind kind);

  static const std::map<std::string_view, Keyword>& Keywords();

  std::string source_;
  Board board_;
  // Points into board_.conferences, whose nodes stay in place as more are added. Null before the
  // first conference and again after a board-wide statement.
  Conference* current_ = nullptr;
  // Counts from 1 and includes blank and comment lines, so that it matches what an editor shows.
  // Fail puts it into its message.
  int lineNumber_ = 0;
  int conferenceLine_ = 0;
  // Line on which each conference number was described, for the message about a duplicate.
  std::map<int, int> conferenceLines_;
};

// The table is built on the first call and shared by all parsers. Lookup is exact, so keywords
// must be in lower case, and the flag beside each handler tells Line whether to leave the
// conference open.
const std::map<std::string_view, Parser::Keyword>& Parser::Keywords() {
  static const std::map<std::string_view, Keyword> keywords = {
      {"package", {&Parser::Package, false}},
      {"beep", {&Parser::Beep, false}},
      {"sound", {&Parser::Sound, false}},
      {"pcboard", {&Parser::Pcboard, false}},
      {"run-dir", {&Parser::RunDir, false}},
      {"sysop-level", {&Parser::SysopLevel, false}},
      {"conference-files", {&Parser::ConferenceFiles, false}},
      {"menu-file", {&Parser::MenuFile, false}},
      {"pcboard-line", {&Parser::PcboardLine, false}},
      {"pcboard-lines", {&Parser::PcboardLines, false}},
      {"case", {&Parser::Case, false}},
      {"records", {&Parser::Records, false}},
      {"definition-extra-bytes", {&Parser::ExtraBytes, false}},
      {"add-records", {&Parser::AddRecords, false}},
      {"cfg", {&Parser::Cfg, false}},
      {"tamzo-cfg", {&Parser::TamzoCfg, false}},
      {"header", {&Parser::Header, false}},
      {"conference", {&Parser::NewConference, false}},
      {"public", {&Parser::Public, true}},
      {"private", {&Parser::Private, true}},
      {"security", {&Parser::Security, true}},
      {"title-padding", {&Parser::TitlePaddingOf, true}},
      {"messages", {&Parser::MessagesOf, true}},
      {"bulletins", {&Parser::BulletinsOf, true}},
      {"doors", {&Parser::DoorsOf, true}},
      {"directories", {&Parser::DirectoriesOf, true}},
      {"commands", {&Parser::CommandsOf, true}},
      {"command", {&Parser::CommandOf, true}},
  };
  return keywords;
}

Board Parser::Parse(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a newline; start then moves past the end of the text and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the carriage return of CRLF text, which Trimmed would leave in place and which would
    // end up in the last word.
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++lineNumber_;
    Line(line);
    start = end + 1;
  }
  // The last conference has no statement after it to close it, so its title is checked here.
  FinishConference();
  return std::move(board_);
}

void Parser::Line(std::string_view line) {
  const std::string_view body = Trimmed(line);
  // A # marks a comment only as the first character after blanks; further on it belongs to the
  // statement.
  if (body.empty() || body.front() == '#') return;
  const Statement statement = Split(line);
  const auto it = Keywords().find(statement.keyword);
  if (it == Keywords().end()) Fail("unknown keyword '" + std::string(statement.keyword) + "'");
  // Closes the conference before the handler runs. A 'beep' line after a conference therefore
  // makes a following 'private' fail until another 'conference' line comes.
  if (!it->second.inConference) FinishConference();
  try {
    (this->*(it->second.handler))(statement);
  } catch (const BoardError& error) {
    const std::string what = error.what();
    // Errors from Fail already start with the source and pass through unchanged; others, such as
    // those of Board::AddConference, get the source and line added below.
    if (what.starts_with(source_ + ":")) throw;
    Fail(what);
  }
}

void Parser::Fail(const std::string& reason) const {
  throw BoardError(source_ + ":" + std::to_string(lineNumber_) + ": " + reason);
}

// Both bounds are inclusive, and the keyword is not counted among the values.
void Parser::Expect(const Statement& s, std::size_t min, std::size_t max) const {
  if (s.args.size() < min || s.args.size() > max) {
    Fail("'" + std::string(s.keyword) + "' takes " +
         (min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max)) +
         " values, not " + std::to_string(s.args.size()));
  }
}

int Parser::Integer(std::string_view word, int min, int max) const {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up, so 12x is refused. A number too large for int also ends here,
  // since from_chars reports it as an error.
  if (error != std::errc() || end != word.data() + word.size()) {
    Fail("'" + std::string(word) + "' is not a whole number");
  }
  if (value < min || value > max) {
    Fail(std::string(word) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

// Unlike Integer this takes fractions and exponents, so 2.5 and 1e3 are both accepted.
double Parser::Number(std::string_view word) const {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    Fail("'" + std::string(word) + "' is not a number");
  }
  return value;
}

std::string Parser::Text(std::string_view text) const {
  return ToCp437(text);
}

std::string Parser::DirPath(std::string_view word) const {
  std::string path = Text(word);
  if (path.size() > 3 && path.ends_with('\\')) path.pop_back();
  return path;
}

// Gives the open conference or fails with the keyword's name, so handlers that go through it need
// no null test of their own.
Conference& Parser::Current(const Statement& s) const {
  if (current_ == nullptr) {
    Fail("'" + std::string(s.keyword) +
         "' describes a conference; put it after a 'conference' line");
  }
  return *current_;
}

void Parser::FinishConference() {
  if (current_ == nullptr) return;
  // The title can be judged only when the conference is closed, because a 'title-padding' line
  // that raises the limit from 13 to 14 may come after the title.
  const std::size_t limit = current_->titlePadding == TitlePadding::kBlank ? 14 : 13;
  if (current_->title.size() > limit) {
    // Sends the message to the 'conference' line that holds the title and not to the later line
    // that closed it. Fail throws, so the count need not be put back.
    lineNumber_ = conferenceLine_;
    Fail("title \"" + current_->title + "\" is longer than " + std::to_string(limit) +
         " characters");
  }
  current_ = nullptr;
}

void Parser::Sound(const Statement& s) {
  Expect(s, 1, 1);
  if (s.args[0] != "on" && s.args[0] != "off") Fail("'sound' is on or off");
  board_.soundEnabled = s.args[0] == "on";
}

void Parser::ConferenceFiles(const Statement& s) {
  Expect(s, 1, 1);
  board_.conferenceFiles = Text(s.args[0]);
}

void Parser::MenuFile(const Statement& s) {
  Expect(s, 0, 1);
  // A bare 'menu-file' stores an empty string, which differs from leaving the field unset: the
  // first gives an empty line, the second the default path.
  board_.menuFile = s.args.empty() ? std::string() : Text(s.args[0]);
}

void Parser::PcboardLine(const Statement& s) {
  // With no words this call fails and so guards args[0] below. More words are allowed, as they
  // belong to the replacement text.
  if (s.args.empty()) Expect(s, 1, 1);
  const int number = Integer(s.args[0], 1, 9999);
  const std::string_view rest = s.verbatim.substr(s.verbatim.find(s.args[0]) + s.args[0].size());
  // One blank separates number and text, and any more are kept: "8  x" stores " x". An empty rest
  // is passed on as it is, because substr(1) on it would throw. A second statement for the same
  // number replaces the first.
  board_.pcboardLines[number] = Text(rest.empty() ? rest : rest.substr(1));
}

void Parser::PcboardLines(const Statement& s) {
  Expect(s, 1, 1);
  board_.pcboardLineCount = Integer(s.args[0], 1, 9999);
}

void Parser::Case(const Statement& s) {
  Expect(s, 1, 2);
  NameCase nameCase = NameCase::kAsIs;
  if (s.args[0] == "upper") {
    nameCase = NameCase::kUpper;
  } else if (s.args[0] == "lower") {
    nameCase = NameCase::kLower;
  } else if (s.args[0] != "asis") {
    Fail("'case' is upper, lower or asis");
  }
  // One word sets the spelling for the whole tree; with a path it becomes a rule for that part,
  // added after the earlier ones.
  if (s.args.size() == 1) {
    board_.nameCase = nameCase;
  } else {
    board_.caseRules.push_back({Text(s.args[1]), nameCase});
  }
}

void Parser::Records(const Statement& s) {
  Expect(s, 1, 1);
  board_.recordCount = Integer(s.args[0], 0, kMaxConferenceNumber + 1);
}

void Parser::ExtraBytes(const Statement& s) {
  Expect(s, 1, 1);
  // The limit is one less than the 548 bytes of a record, so the extra bytes cannot make up a
  // whole one.
  board_.definitionExtraBytes = Integer(s.args[0], 0, 547);
}

void Parser::AddRecords(const Statement& s) {
  Expect(s, 1, 1);
  if (s.args[0] == "none") {
    board_.writeAddFile = false;
  } else {
    board_.addRecordCount = Integer(s.args[0], 0, kMaxConferenceNumber + 1);
  }
}

void Parser::TamzoCfg(const Statement& s) {
  Expect(s, 1, 1);
  if (s.args[0] != "none") Fail("'tamzo-cfg' takes only 'none'");
  board_.writeMenuConfig = false;
}

void Parser::NewConference(const Statement& s) {
  FinishConference();
  if (s.args.empty()) Expect(s, 1, 1);
  const int number = Integer(s.args[0], 0, kMaxConferenceNumber);
  // Checked before AddConference, which would also refuse the number but could not name the
  // earlier line.
  if (const auto it = conferenceLines_.find(number); it != conferenceLines_.end()) {
    Fail("conference " + std::to_string(number) + " is already described on line " +
         std::to_string(it->second));
  }
  conferenceLines_[number] = lineNumber_;
  conferenceLine_ = lineNumber_;
  // Everything behind the number is the title, so it may hold blanks. Those around it are trimmed,
  // those between its words stay.
  const std::string_view rest = s.verbatim.substr(s.verbatim.find(s.args[0]) + s.args[0].size());
  current_ = &board_.AddConference(number, Text(Trimmed(rest)));
}

void Parser::Security(const Statement& s) {
  Expect(s, 1, 1);
  Current(s).security = Integer(s.args[0], -32768, 32767);
}

void Parser::TitlePaddingOf(const Statement& s) {
  Expect(s, 1, 1);
  if (s.args[0] != "blank" && s.args[0] != "nul") Fail("'title-padding' is blank or nul");
  Current(s).titlePadding = s.args[0] == "blank" ? TitlePadding::kBlank : TitlePadding::kNul;
}

// The common tail of a list line: "missing" and "at PATH"; gives the words before them.
std::vector<std::string_view> Parser::ListArgs(const Statement& s, ListKind kind) {
  // Fails when no conference is open, which is why the list handlers may use current_ directly
  // once this call has returned.
  ListFile& list = Current(s).List(kind);
  // Starts afresh, so a repeated list line replaces the state and path of the earlier one.
  list.state = ListState::kWritten;
  list.path.clear();
  std::vector<std::string_view> args = s.args;
  // The path is taken off the end first, since 'missing' stands before it: "10 missing at
  // D:\B.LST" leaves "10 missing", and then just "10" for the caller.
  if (args.size() >= 2 && args[args.size() - 2] == "at") {
    list.path = Text(args.back());
    args.resize(args.size() - 2);
  } else if (!args.empty() && args.back() == "at") {
    Fail("'at' needs a path");
  }
  if (!args.empty() && args.back() == "missing") {
    list.state = ListState::kMissing;
    args.pop_back();
  }
  return args;
}

void Parser::MessagesOf(const Statement& s) {
  const auto args = ListArgs(s, ListKind::kMessageBase);
  // A missing list needs no count; the one already stored is then left alone. Without 'missing'
  // the count is required.
  if (current_->messageBase.state == ListState::kMissing && args.empty()) return;
  if (args.size() != 1) Fail("'messages' takes a count, 'missing', and 'at PATH'");
  current_->activeMessages = Number(args[0]);
}

void Parser::BulletinsOf(const Statement& s) {
  const auto args = ListArgs(s, ListKind::kBulletins);
  if (current_->bulletinList.state == ListState::kMissing && args.empty()) return;
  if (args.size() != 1) Fail("'bulletins' takes a count, 'missing', and 'at PATH'");
  current_->bulletins = Integer(args[0], 0, 32767);
}

void Parser::DirectoriesOf(const Statement& s) {
  const auto args = ListArgs(s, ListKind::kDirectories);
  if (current_->directoryList.state == ListState::kMissing && args.empty()) return;
  if (args.size() != 1) Fail("'directories' takes a count, 'missing', and 'at PATH'");
  current_->directories = Integer(args[0], 0, 32767);
}

void Parser::DoorsOf(const Statement& s) {
  const auto args = ListArgs(s, ListKind::kDoors);
  if (current_->doorsList.state == ListState::kMissing && args.empty()) return;
  if (args.empty()) Fail("'doors' takes a count or door names, 'missing', and 'at PATH'");
  // Names are appended below, so those of an earlier 'doors' line must go first.
  current_->doors.clear();
  // A single word of digits is a count: "doors 3" gives DOOR1 to DOOR3, while "doors 3 4" gives
  // two doors named 3 and 4.
  if (args.size() == 1 && !args[0].empty() &&
      args[0].find_first_not_of("0123456789") == std::string_view::npos) {
    current_->doors = NumberedDoors(Integer(args[0], 0, 32767));
    return;
  }
  for (std::string_view name : args) current_->doors.push_back(Text(name));
}

void Parser::CommandsOf(const Statement& s) {
  const auto args = ListArgs(s, ListKind::kCommands);
  // Sets only the file's state and path; the records come from 'command' lines and are not cleared
  // here.
  if (!args.empty()) Fail("'commands' takes only 'missing' and 'at PATH'");
}

void Parser::CommandOf(const Statement& s) {
  Expect(s, 2, 3);
  Conference& conference = Current(s);
  // Marks the list as written only if nothing was said about it, so an earlier "commands missing"
  // keeps its state.
  if (conference.commandList.state == ListState::kNone) {
    conference.commandList.state = ListState::kWritten;
  }
  const int security = s.args.size() == 3 ? Integer(s.args[2], 0, 255) : 0;
  // The statement gives keyword, file and then level, whereas the record holds the level in the
  // middle. Its padding flag stays false.
  conference.commands.push_back({Text(s.args[0]), security, Text(s.args[1])});
}

}  // namespace

Board ParseBoardDescription(std::string_view text, std::string_view source) {
  return Parser(source).Parse(text);
}

Board ReadBoardDescription(const std::filesystem::path& file) {
  // Binary mode hands the bytes over unchanged on every platform; Parse deals with the carriage
  // returns.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BoardError("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  // The file's path serves as the source, so messages begin with path and line number. An empty
  // file gives a board of defaults.
  return ParseBoardDescription(text.str(), file.string());
}

}  // namespace tamzo::boardgen
