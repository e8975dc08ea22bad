// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tamzo::setup {

/// What korvath-setup takes from a board: the lines of PCBOARD.DAT that tamzo reads
/// and the conferences that are defined. Relative paths are read from the file
/// system's current DOS directory, as tamzo reads them.
struct BoardSurvey {
  std::string pcboardDat;                    ///< DOS path of PCBOARD.DAT
  size_t lineCount = 0;                      ///< lines before the end of the file (or a Ctrl-Z)
  std::string line31;                        ///< base of the conference files, blanks stripped
  std::string line42;                        ///< the menu display file, blanks stripped
  std::string confDefFile;                   ///< line 31 + ".@@@"
  std::optional<int64_t> highestConference;  ///< line 108, when it is a number
  bool hasConferenceZero = false;            ///< the definition file holds record 0
  std::vector<int64_t> defined;              ///< numbers of the conferences that have a title
  /// Of those, the ones the board refuses to join: above line 108, or no message base.
  std::vector<int64_t> aboveBoard;
  std::vector<int64_t> withoutMessageBase;

  /// The defined conferences that the board lets a caller join.
  std::vector<int64_t> Joinable() const;
};

/// The lines of a DOS text file: CR LF or LF ends, a Ctrl-Z ends the text.
std::vector<std::string> DosTextLines(std::string_view text);

/// An absolute DOS path for messages: relative ones from the current DOS directory.
std::string AbsoluteForMessage(const FileSystem& fs, const std::string& path);

/// Reads lines 31, 42 and (when there) 108 of PCBOARD.DAT in pcbDir. On failure
/// *problem says what is wrong, naming the file.
bool ReadBoardLines(FileSystem& fs, const std::string& pcbDir, BoardSurvey* survey,
                    std::string* problem);
/// Reads the conference definition file that line 31 names, for the defined conferences.
bool ReadDefinedConferences(FileSystem& fs, BoardSurvey* survey, std::string* problem);
/// Both.
bool SurveyBoard(FileSystem& fs, const std::string& pcbDir, BoardSurvey* survey,
                 std::string* problem);

}  // namespace tamzo::setup
