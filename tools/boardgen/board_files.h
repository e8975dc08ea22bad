// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "boardgen/board.h"

namespace tamzo::boardgen {

/// Size of a conference definition record.
inline constexpr int kDefinitionRecordSize = 548;
/// Size of an additional conference record.
inline constexpr int kAdditionalRecordSize = 256;
/// Size of a command-list record.
inline constexpr int kCommandRecordSize = 64;
/// Size of a bulletin-list record.
inline constexpr int kBulletinRecordSize = 30;
/// Size of a file-directory-list record.
inline constexpr int kDirectoryRecordSize = 96;
/// Size of a message-base header.
inline constexpr int kMessageHeaderSize = 128;

/// One conference definition record.
std::string DefinitionRecord(const Board& board, const Conference& conference);

/// The conference definition file: the record-size header, then record n for conference n.
std::string DefinitionFile(const Board& board);

/// One additional conference record.
std::string AdditionalRecord(const Board& board, const Conference& conference);

/// The additional conference file: record n for conference n, no header.
std::string AdditionalFile(const Board& board);

/// One command-list record.
std::string CommandListRecord(const CommandRecord& command);

/// A command list holding these records.
std::string CommandListFile(const std::vector<CommandRecord>& commands);

/// A message-base header with that many active messages.
std::string MessageBaseHeader(double activeMessages);

/// A bulletin list of that many records, naming bulletins beside the list.
std::string BulletinListFile(std::string_view listPath, int count);

/// A file directory list of that many records, naming directories beside the list.
std::string DirectoryListFile(std::string_view listPath, int count);

/// A doors list, one text line per door.
std::string DoorsListFile(const Board& board, const std::vector<std::string>& doors);

/// Korvath.opt: version tag, beep frequency and sound flag.
std::string PackageOptionsFile(const Board& board);

/// Korvath.cfg: one record naming the PCBoard directory.
std::string PackageConfigFile(const Board& board);

/// Lines joined with CR LF after each.
std::string DosTextFile(const std::vector<std::string>& lines);

}  // namespace tamzo::boardgen
