// SPDX-License-Identifier: MIT
#include "boardgen/board_files.h"

#include <algorithm>
#include <cstdint>

#include "boardgen/board_error.h"
#include "boardgen/dos_path.h"
#include "boardgen/mbf.h"

namespace tamzo::boardgen {

namespace {

// Offsets and widths of the definition record fields.
constexpr int kTitleOffset = 0, kTitleWidth = 14;
constexpr int kPublicOffset = 14;
constexpr int kSecurityOffset = 20;
constexpr int kMessagesOffset = 27, kMessagesWidth = 32;
constexpr int kDoorsOffset = 296, kDoorsWidth = 33;
constexpr int kBulletinsOffset = 358, kBulletinsWidth = 33;
constexpr int kDirectoriesOffset = 482, kDirectoriesWidth = 33;
constexpr int kCommandListOffset = 92, kCommandListWidth = 32;

std::string Label(const Conference& conference, std::string_view field) {
  return "conference " + std::to_string(conference.number) + ": " + std::string(field);
}

// Board tools write text fields as C strings: the text, a NUL, zeros to the end.
void PutCString(std::string& record, int offset, int width, std::string_view text,
                const std::string& what) {
  if (static_cast<int>(text.size()) >= width) {
    throw BoardError(what + " \"" + std::string(text) + "\" is longer than " +
                     std::to_string(width - 1) + " characters");
  }
  std::copy(text.begin(), text.end(), record.begin() + offset);
}

void PutBlankPadded(std::string& record, int offset, int width, std::string_view text,
                    const std::string& what) {
  if (static_cast<int>(text.size()) > width) {
    throw BoardError(what + " \"" + std::string(text) + "\" is longer than " +
                     std::to_string(width) + " characters");
  }
  std::fill_n(record.begin() + offset, width, ' ');
  std::copy(text.begin(), text.end(), record.begin() + offset);
}

// Text nobody reads back: cut to fit rather than fail.
void PutCutCString(std::string& record, int offset, int width, std::string_view text) {
  text = text.substr(0, static_cast<std::size_t>(width - 1));
  std::copy(text.begin(), text.end(), record.begin() + offset);
}

void PutInt16(std::string& record, int offset, int value, const std::string& what) {
  if (value < INT16_MIN || value > INT16_MAX) {
    throw BoardError(what + " " + std::to_string(value) + " does not fit 16 bits");
  }
  const auto bits = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

void PutMbf(std::string& record, int offset, double value) {
  const MbfBytes bytes = EncodeMbf(value);
  std::copy(bytes.begin(), bytes.end(), record.begin() + offset);
}

// Directory of a list in upper case, so that every conference sharing the list (however it
// spells the path) gets the same records.
std::string DirectoryOf(std::string_view dosPath) {
  const auto slash = dosPath.rfind('\\');
  return DosUpper(slash == std::string_view::npos ? std::string_view() : dosPath.substr(0, slash));
}

void PutTitle(std::string& record, const Conference& conference) {
  if (conference.titlePadding == TitlePadding::kBlank) {
    PutBlankPadded(record, kTitleOffset, kTitleWidth, conference.title, Label(conference, "title"));
  } else {
    PutCString(record, kTitleOffset, kTitleWidth, conference.title, Label(conference, "title"));
  }
}

void PutPath(std::string& record, int offset, int width, const Board& board,
             const Conference& conference, ListKind kind, std::string_view what) {
  PutCString(record, offset, width, board.ListPath(conference, kind), Label(conference, what));
}

}  // namespace

std::string DefinitionRecord(const Board& board, const Conference& conference) {
  std::string record(kDefinitionRecordSize, '\0');
  PutTitle(record, conference);
  record[kPublicOffset] = conference.isPublic ? 1 : 0;
  PutInt16(record, kSecurityOffset, conference.security, Label(conference, "security level"));
  PutPath(record, kMessagesOffset, kMessagesWidth, board, conference, ListKind::kMessageBase,
          "message base path");
  PutPath(record, kDoorsOffset, kDoorsWidth, board, conference, ListKind::kDoors,
          "doors list path");
  PutPath(record, kBulletinsOffset, kBulletinsWidth, board, conference, ListKind::kBulletins,
          "bulletin list path");
  PutPath(record, kDirectoriesOffset, kDirectoriesWidth, board, conference, ListKind::kDirectories,
          "directory list path");
  return record;
}

std::string DefinitionFile(const Board& board) {
  const int records = board.RecordCount();
  if (!board.conferences.empty() && board.conferences.rbegin()->first >= records) {
    throw BoardError("the definition file holds " + std::to_string(records) +
                     " records, too few for conference " +
                     std::to_string(board.conferences.rbegin()->first));
  }
  std::string file(2, '\0');
  PutInt16(file, 0, kDefinitionRecordSize, "record size");
  file.reserve(2 + static_cast<std::size_t>(records) * kDefinitionRecordSize +
               static_cast<std::size_t>(board.definitionExtraBytes));
  const std::string undefined(kDefinitionRecordSize, '\0');
  for (int n = 0; n < records; ++n) {
    const auto it = board.conferences.find(n);
    file += it == board.conferences.end() ? undefined : DefinitionRecord(board, it->second);
  }
  file.append(static_cast<std::size_t>(board.definitionExtraBytes), '\0');
  return file;
}

std::string AdditionalRecord(const Board& board, const Conference& conference) {
  std::string record(kAdditionalRecordSize, '\0');
  PutPath(record, kCommandListOffset, kCommandListWidth, board, conference, ListKind::kCommands,
          "command list path");
  return record;
}

std::string AdditionalFile(const Board& board) {
  const int records = board.addRecordCount < 0 ? board.RecordCount() : board.addRecordCount;
  std::string file;
  file.reserve(static_cast<std::size_t>(records) * kAdditionalRecordSize);
  const std::string blank(kAdditionalRecordSize, '\0');
  for (int n = 0; n < records; ++n) {
    const auto it = board.conferences.find(n);
    file += it == board.conferences.end() ? blank : AdditionalRecord(board, it->second);
  }
  return file;
}

std::string CommandListRecord(const CommandRecord& command) {
  std::string record(kCommandRecordSize, '\0');
  PutBlankPadded(record, 0, 15, command.keyword, "command keyword");
  // A keyword of all 15 characters has no NUL: the board stops at the field's end.
  if (!command.blankPaddedKeyword)
    std::fill_n(record.begin() + command.keyword.size(), 15 - command.keyword.size(), '\0');
  if (command.security < 0 || command.security > 255) {
    throw BoardError("command " + command.keyword + ": security level " +
                     std::to_string(command.security) + " does not fit a byte");
  }
  record[15] = static_cast<char>(command.security);
  PutCString(record, 16, 40, command.commandFile, "command file");
  // Bytes 56-63: the charges per use and per minute, IEEE floats of 0.0.
  return record;
}

std::string CommandListFile(const std::vector<CommandRecord>& commands) {
  std::string file;
  for (const CommandRecord& command : commands) file += CommandListRecord(command);
  return file;
}

std::string MessageBaseHeader(double activeMessages) {
  std::string header(kMessageHeaderSize, ' ');
  PutMbf(header, 0, activeMessages);
  PutMbf(header, 4, activeMessages >= 1 ? 1 : 0);
  PutMbf(header, 8, activeMessages);
  return header;
}

std::string BulletinListFile(std::string_view listPath, int count) {
  const std::string dir = DirectoryOf(listPath);
  std::string file(static_cast<std::size_t>(std::max(count, 0)) * kBulletinRecordSize, '\0');
  for (int k = 0; k < count; ++k) {
    PutCutCString(file, k * kBulletinRecordSize, kBulletinRecordSize,
                  dir + "\\BLT" + std::to_string(k + 1));
  }
  return file;
}

std::string DirectoryListFile(std::string_view listPath, int count) {
  const std::string dir = DirectoryOf(listPath);
  std::string file(static_cast<std::size_t>(std::max(count, 0)) * kDirectoryRecordSize, '\0');
  for (int k = 0; k < count; ++k) {
    const int at = k * kDirectoryRecordSize;
    const std::string number = std::to_string(k + 1);
    PutCutCString(file, at, 30, dir + "\\DIR" + number);
    PutCutCString(file, at + 30, 30, dir + "\\FILES" + number + "\\");
    PutCutCString(file, at + 60, 35, "File Area " + number);
  }
  return file;
}

std::string DoorsListFile(const Board& board, const std::vector<std::string>& doors) {
  std::vector<std::string> lines;
  for (const std::string& door : doors) {
    lines.push_back(door + ",,0,0,0," + board.pcboardDir + "\\GEN\\,0,N,0.0000,0.0000");
  }
  return DosTextFile(lines);
}

std::string PackageOptionsFile(const Board& board) {
  std::string file(285, '\0');
  file.replace(0, 5, "v1.0 ");
  PutInt16(file, 25, board.beepHz, "beep frequency");
  if (board.soundEnabled) file[283] = 0x40;
  return file;
}

std::string PackageConfigFile(const Board& board) {
  std::string file(87, ' ');
  std::string_view dir = board.pcboardDir;
  if (dir.ends_with('\\')) dir.remove_suffix(1);
  PutBlankPadded(file, 4, 50, dir, "PCBoard directory");
  return file;
}

std::string DosTextFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace tamzo::boardgen
