// SPDX-License-Identifier: MIT
#include "boardgen/board.h"

#include <utility>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace {

// Fills in a board description and answers what its unset fields mean. The chained setters of
// Conference store a count or contents and pass the path through Name, which marks the list as
// written; an empty path is kept as it is. Board::ListPath turns that empty path into the
// conference's default one when it is asked, so a later change of pcboardDir still takes effect.
// AddConference is the step that checks numbers and rejects duplicates.
void Name(ListFile& list, std::string path) {
  list.state = ListState::kWritten;
  list.path = std::move(path);
}

// File name of each list inside the conference's default directory.
const char* DefaultFileName(ListKind kind) {
  switch (kind) {
    case ListKind::kMessageBase:
      return "MSGS";
    case ListKind::kBulletins:
      return "BLT.LST";
    case ListKind::kDoors:
      return "DOORS.LST";
    case ListKind::kDirectories:
      return "DIR.LST";
    case ListKind::kCommands:
      return "CMD.LST";
  }
  return "";
}

}  // namespace

Conference& Conference::Private() {
  isPublic = false;
  return *this;
}

Conference& Conference::Security(int level) {
  security = level;
  return *this;
}

Conference& Conference::Messages(double active, std::string path) {
  activeMessages = active;
  Name(messageBase, std::move(path));
  return *this;
}

Conference& Conference::Bulletins(int count, std::string path) {
  bulletins = count;
  Name(bulletinList, std::move(path));
  return *this;
}

Conference& Conference::Doors(std::vector<std::string> names, std::string path) {
  doors = std::move(names);
  Name(doorsList, std::move(path));
  return *this;
}

Conference& Conference::DoorCount(int count, std::string path) {
  return Doors(NumberedDoors(count), std::move(path));
}

Conference& Conference::Directories(int count, std::string path) {
  directories = count;
  Name(directoryList, std::move(path));
  return *this;
}

Conference& Conference::Commands(std::vector<CommandRecord> records, std::string path) {
  commands = std::move(records);
  Name(commandList, std::move(path));
  return *this;
}

ListFile& Conference::List(ListKind kind) {
  // Reuses the const overload so that the mapping from kind to field stands in one place. Casting
  // const away is valid because this object is not const here.
  return const_cast<ListFile&>(std::as_const(*this).List(kind));
}

const ListFile& Conference::List(ListKind kind) const {
  switch (kind) {
    case ListKind::kMessageBase:
      return messageBase;
    case ListKind::kBulletins:
      return bulletinList;
    case ListKind::kDoors:
      return doorsList;
    case ListKind::kDirectories:
      return directoryList;
    case ListKind::kCommands:
      return commandList;
  }
  return messageBase;
}

std::vector<std::string> NumberedDoors(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("DOOR" + std::to_string(i));
  return names;
}

Conference& Board::AddConference(int number, std::string title) {
  if (number < 0 || number > kMaxConferenceNumber) {
    throw BoardError("conference number out of range: " + std::to_string(number));
  }
  // try_emplace leaves an existing entry untouched, so a duplicate number throws without harming
  // the first description. The returned reference stays valid while more conferences are added, as
  // map nodes do not move.
  auto [it, inserted] = conferences.try_emplace(number);
  if (!inserted) throw BoardError("conference " + std::to_string(number) + " is described twice");
  it->second.number = number;
  it->second.title = std::move(title);
  return it->second;
}

std::string Board::ConferenceFilesBase() const {
  return conferenceFiles.empty() ? pcboardDir + "\\MAIN\\CNAMES" : conferenceFiles;
}

std::string Board::MenuFile() const {
  // Tests whether a value is set, not whether it is empty: a menuFile set to an empty string gives
  // an empty line, while an empty conferenceFiles gives the default.
  return menuFile ? *menuFile : pcboardDir + "\\GEN\\CNFN";
}

std::string Board::RunDir() const {
  return runDir.empty() ? pcboardDir : runDir;
}

int Board::HighestDefinedConference() const {
  for (auto it = conferences.rbegin(); it != conferences.rend(); ++it) {
    // Untitled conferences are passed over here, though they still count in RecordCount.
    if (!it->second.title.empty()) return it->first;
  }
  return 0;
}

int Board::RecordCount() const {
  if (recordCount > 0) return recordCount;
  // Numbers start at 0, so conferences 0 and 7 alone need 8 records.
  return conferences.empty() ? 0 : conferences.rbegin()->first + 1;
}

std::string Board::ListPath(const Conference& conference, ListKind kind) const {
  const ListFile& list = conference.List(kind);
  // Only kNone gives an empty path. A kMissing list still gets one, so the record can name a file
  // that is not there.
  if (list.state == ListState::kNone) return {};
  if (!list.path.empty()) return list.path;
  return pcboardDir + "\\CONF" + std::to_string(conference.number) + "\\" + DefaultFileName(kind);
}

}  // namespace tamzo::boardgen
