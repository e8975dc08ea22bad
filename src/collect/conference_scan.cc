// SPDX-License-Identifier: MIT
#include "collect/conference_scan.h"

#include "collect/board_config.h"
#include "collect/conf_records.h"
#include "collect/conference_gather.h"
#include "collect/list_counters.h"
#include "collect/run_options.h"
#include "collect/sort_order.h"
#include "collect/work_table.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/package_files.h"
#include "common/run_check.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "platform/gathering_file_system.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

void ReadPackageConfig(Context& ctx) {
  FileId id = OpenForRecords(ctx, ctx.package.programDir + "Korvath.cfg");
  uint64_t length = FileLength(ctx, id);
  if (length < kConfigRecordSize) ShowPackageMismatch(ctx);
  std::string record = ReadRecordBytes(ctx, id, 0, kConfigRecordSize);
  // Bytes past the end of a short file read as blanks, like a fresh record.
  size_t present = static_cast<size_t>(std::min<uint64_t>(length, kConfigRecordSize));
  for (size_t i = present; i < record.size(); ++i) record[i] = ' ';
  ctx.package.configRecord = record;
  CloseFile(ctx, id);
}

void ShowNotDefined(Context& ctx, uint64_t number) {
  ShowPanelConference(ctx, PanelNumber<6>(static_cast<int64_t>(number)), "Not Defined   ",
                      "Not Defined   ", "N/A", "N/A");
}

// The row's name and network are of the panel's widths already.
void ShowEntered(Context& ctx, uint64_t number, const ConfTableRow& row, bool isPrivate) {
  ShowPanelConference(ctx, PanelNumber<6>(static_cast<int64_t>(number)), row.confName, row.network,
                      PanelNumber<3>(row.reqSecLevel), isPrivate ? "Yes" : "No ");
}

// A conference's row without its counts.
ConfTableRow RowOf(const ConfDefRecord& record, int64_t number, const std::string& network) {
  ConfTableRow row;
  row.network = PadRight(network, 14);
  row.publicConf = std::string(1, static_cast<char>(record.publicFlag));
  row.reqSecLevel = record.reqSecLevel;
  row.confNumber = static_cast<int32_t>(number);
  row.confName = PadRight(record.confTitle, 14);
  return row;
}

// The row with the counters' own operations.
ConfTableRow BuildRow(Context& ctx, const ConfDefRecord& record, int64_t number,
                      const std::string& network) {
  ConfTableRow row = RowOf(record, number, network);
  CountLists(ctx, record, row);
  return row;
}

// A conference the scan enters, as its records give it.
struct EnteredConference {
  uint64_t number;
  std::string_view bytes;  // of its definition record
  const ConfDefRecord& record;
  const ConfAddRecord& addition;
  const std::string& network;
};

// Where the scan puts what it enters.
struct ScanOutput {
  WorkTable& table;
  ConferenceStep* step;
  std::vector<int64_t> withoutMessageBase;
};

// The row from the workers' counts where they counted the same record, else by the
// counters' own operations, which find the files gathered for the conference.
ConfTableRow CountedRow(Context& ctx, const EnteredConference& conference,
                        GatheredConference* gathered) {
  const auto number = static_cast<int64_t>(conference.number);
  if (!gathered) return BuildRow(ctx, conference.record, number, conference.network);
  if (!gathered->counts || gathered->record != conference.bytes) {
    ctx.gathering->Offer(std::move(gathered->files));
    struct Drop {
      GatheringFileSystem& fs;
      ~Drop() { fs.DropOffers(); }
    } drop{*ctx.gathering};
    return BuildRow(ctx, conference.record, number, conference.network);
  }
  ConfTableRow row = RowOf(conference.record, number, conference.network);
  const std::string* last = nullptr;
  FillCounts(conference.record, *gathered->counts, row,
             [&](const char* label, const std::string& list) {
               ShowListProgress(ctx, label, list);
               last = &list;
             });
  // As the counters' own operations would have left it.
  if (last) ctx.errors.currentFileName = *last;
  return row;
}

void EnterConference(Context& ctx, const EnteredConference& conference,
                     GatheredConference* gathered, ScanOutput& out) {
  const ConfTableRow row = CountedRow(ctx, conference, gathered);
  ShowEntered(ctx, conference.number, row, conference.record.publicFlag != 1);
  out.table.Insert(row);
  // Listed on purpose (its flag says "no message base"), but the board refuses J.
  if (conference.record.msgBasePath.empty() && !TrimBlanks(row.network).empty()) {
    out.withoutMessageBase.push_back(static_cast<int64_t>(conference.number));
  }
  if (out.step) out.step->Entered(conference.addition);
}

// A check notes where the run would stop in a conference, and goes on with the next.
void EnterChecked(Context& ctx, const EnteredConference& conference,
                  GatheredConference* gathered, ScanOutput& out) {
  if (!Checking(ctx)) return EnterConference(ctx, conference, gathered, out);
  ctx.check->conference = static_cast<int64_t>(conference.number);
  try {
    EnterConference(ctx, conference, gathered, out);
    ++ctx.check->entered;
  } catch (const ProgramEnd& end) {
    if (SignalOfStatus(end.status)) throw;
    NoteCheckedEnd(ctx, end.status);
  }
  ctx.check->conference = -1;
}

// The conferences above the board's highest number that would have been entered: the
// board reads no such record, so they are named instead.
std::vector<int64_t> ConferencesLeftOut(const RunOptions& options, const BoardConfig& board,
                                        ConfDefReader& definitions, uint64_t first,
                                        uint64_t records) {
  std::vector<int64_t> numbers;
  for (uint64_t number = first; number < records; ++number) {
    const auto n = static_cast<int64_t>(number);
    if (EntryOf(options, board, n, definitions.Read(number)).fate == ConferenceFate::kAboveBoard) {
      numbers.push_back(n);
    }
  }
  return numbers;
}

// Says how many conferences there are: the board's highest number where it bounds the
// scan, else the definition file's last record.
void AnnounceScan(Context& ctx, const BoardConfig& board, const ConfDefReader& definitions,
                  uint64_t records) {
  const int64_t announced =
      board.highestConference && static_cast<uint64_t>(*board.highestConference) < records
          ? *board.highestConference
          : definitions.RecordCount() - 1;
  ClearBottomRow(ctx);
  ShowStage(ctx, "Scanning " + std::to_string(announced) + " Conferences...");
}

// Starts the workers that gather ahead of the scan, where the run gathers and the pool
// has any to start.
void StartGathering(Context& ctx, const RunOptions& options, const BoardConfig& board,
                    uint64_t records, std::optional<ConferenceGatherer>& gatherer) {
  const Gathering mode = ctx.ScanGathering();
  if (mode == Gathering::kNone) return;
  const PoolFacts facts = FirstPoolFacts(ctx, records);
  if (PoolWorkers(facts) == 0) return;
  gatherer.emplace(ctx, options, board, records, facts, mode == Gathering::kFinished);
  if (!gatherer->Gathering()) gatherer.reset();
}

void ScanConferences(Context& ctx, const RunOptions& options, const BoardConfig& board,
                     WorkTable& table, ConferenceStep* step) {
  ConfDefReader definitions(ctx, board.confDefFile);
  ConfAddReader additions(ctx, board.confAddFile);
  const uint64_t records = definitions.CompleteRecords();
  const uint64_t scanned = RecordsOfBoard(board, records);
  AnnounceScan(ctx, board, definitions, records);
  std::optional<ConferenceGatherer> gatherer;
  StartGathering(ctx, options, board, scanned, gatherer);
  ScanOutput out{table, step, {}};
  for (uint64_t number = 0; number < scanned; ++number) {
    GatheredConference gathered;
    if (gatherer) gathered = gatherer->Take(number);
    const std::string_view bytes = definitions.Bytes(number);
    ConfDefRecord record = DecodeConfDef(bytes);
    ConfAddRecord addition = additions.Read(number);
    const ConferenceEntry entry = EntryOf(options, board, static_cast<int64_t>(number), record);
    if (entry.fate == ConferenceFate::kNotDefined) ShowNotDefined(ctx, number);
    if (entry.fate != ConferenceFate::kEntered) continue;
    const EnteredConference conference{number, bytes, record, addition, entry.network};
    EnterChecked(ctx, conference, gatherer ? &gathered : nullptr, out);
  }
  if (step) step->ScanDone();
  gatherer.reset();
  WarnConferencesAboveBoard(ctx, board,
                            ConferencesLeftOut(options, board, definitions, scanned, records));
  WarnConferencesWithoutMessageBase(ctx, board, out.withoutMessageBase);
}

std::string MenuTextFile(const BoardConfig& board) {
  return board.menuFile + ".TXT";
}

// The menu's two files, fresh (a file started before is dropped unfinished).
void StartMenuFiles(Context& ctx, Collection& collection) {
  collection.display.emplace(ctx, collection.board.menuFile);
  collection.text.emplace(ctx, MenuTextFile(collection.board));
}

}  // namespace

void PrepareCollection(Context& ctx, const std::string& commandLine, Collection& collection) {
  InstallErrorHandler(ctx, HandlerKind::kCollection);
  // Start-up read the package settings already. They are read again on purpose: from
  // here on a failure is the collection handler's (its own retry count and log
  // header), and the files' operations stay in the order that the failure sweeps and
  // real boards have always seen.
  ReadPackageOptions(ctx);
  ctx.windows.HideMousePointer();
  OpenPackageText(ctx);
  ReadPackageConfig(ctx);
  UseBoardDirectorySetting(ctx);
  // Before anything is read: the files of a run killed while it put them in place are
  // all old or all new again.
  RecoverInterruptedCommit(ctx, PackageOutputs(ctx), [&] { return OutputsOfRuns(ctx); });
  RunOptions& options = collection.options;
  options = ReadRunOptions(ctx, commandLine);
  BoardConfig& board = collection.board;
  board = ReadBoardConfig(ctx, options, ctx.package.PcbDir());
  CheckMenuFileName(ctx, options, board);
  if (!options.sortCmd) CheckConferenceFile(ctx, board);
  if (options.secLevel == board.allConfsLevel) options.allConfs = true;
  ShowStatusPanel(ctx);
  // Closed and opened again although nothing changed: OpenPackageText also reads the
  // options once more and checks that the text file is still there, so a package
  // directory swapped while the board was read is caught before the scan.
  CloseFile(ctx, ctx.package.textFile);
  OpenPackageText(ctx);

  std::string database = WorkTableFile(ctx);
  WorkTable& table = collection.table;
  if (options.sortCmd) {
    if (!FileExists(ctx, database)) ShowFatalFileMessage(ctx, database);
    options.sortType = options.sortCmdType;
    table.OpenExisting(database, SortOrderFor(options.sortType).index);
  } else {
    table.CreateNew(database);
  }
  SelectSortOrder(ctx, table, options.sortType);
  ShowOutputs(ctx, MenuTextFile(board), board.menuFile, options.ppeOutput);
  StartMenuFiles(ctx, collection);
}

void ReadKeptTableAgain(Context& ctx, Collection& collection) {
  const TableIndex walked = SortOrderFor(collection.options.sortType).index;
  collection.table.OpenExisting(WorkTableFile(ctx), walked);
  collection.table.SetIndex(walked);
  StartMenuFiles(ctx, collection);
}

void CollectConferences(Context& ctx, Collection& collection, ConferenceStep* step) {
  if (collection.options.sortCmd) return;
  ScanConferences(ctx, collection.options, collection.board, collection.table, step);
  collection.table.FinishScan();
}

}  // namespace tamzo
