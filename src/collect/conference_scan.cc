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
#include "common/screens.h"
#include "common/text_utils.h"
#include "platform/gathering_file_system.h"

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

void ScanConferences(Context& ctx, const RunOptions& options, const BoardConfig& board,
                     WorkTable& table, ConferenceStep* step) {
  ConfDefReader definitions(ctx, board.confDefFile);
  ConfAddReader additions(ctx, board.confAddFile);
  const uint64_t records = definitions.CompleteRecords();
  const uint64_t scanned = RecordsOfBoard(board, records);
  // The board's highest number when it bounds the scan, else the file's last record.
  const int64_t announced =
      board.highestConference && static_cast<uint64_t>(*board.highestConference) < records
          ? *board.highestConference
          : definitions.RecordCount() - 1;
  ClearBottomRow(ctx);
  ShowStage(ctx, "Scanning " + std::to_string(announced) + " Conferences...");
  std::optional<ConferenceGatherer> gatherer;
  const Gathering mode = ctx.ScanGathering();
  if (mode != Gathering::kNone) {
    const PoolFacts facts = FirstPoolFacts(ctx, scanned);
    if (PoolWorkers(facts) > 0) {
      gatherer.emplace(ctx, options, board, scanned, facts, mode == Gathering::kFinished);
    }
  }
  if (gatherer && !gatherer->Gathering()) gatherer.reset();
  std::vector<int64_t> withoutMessageBase;
  for (uint64_t number = 0; number < scanned; ++number) {
    GatheredConference gathered;
    if (gatherer) gathered = gatherer->Take(number);
    const std::string_view bytes = definitions.Bytes(number);
    ConfDefRecord record = DecodeConfDef(bytes);
    ConfAddRecord addition = additions.Read(number);
    const ConferenceEntry entry = EntryOf(options, board, static_cast<int64_t>(number), record);
    if (entry.fate == ConferenceFate::kNotDefined) {
      ShowNotDefined(ctx, number);
      continue;
    }
    if (entry.fate != ConferenceFate::kEntered) continue;
    ConfTableRow row;
    if (gathered.counts && gathered.record == bytes) {
      row = RowOf(record, static_cast<int64_t>(number), entry.network);
      const std::string* last = nullptr;
      FillCounts(record, *gathered.counts, row, [&](const char* label, const std::string& list) {
        ShowListProgress(ctx, label, list);
        last = &list;
      });
      // As the counters' own operations would have left it.
      if (last) ctx.errors.currentFileName = *last;
    } else {
      // The counters' own operations find the files gathered for this conference.
      if (gatherer) ctx.gathering->Offer(std::move(gathered.files));
      row = BuildRow(ctx, record, static_cast<int64_t>(number), entry.network);
      if (gatherer) ctx.gathering->DropOffers();
    }
    ShowEntered(ctx, number, row, record.publicFlag != 1);
    table.Insert(row);
    // Listed on purpose (its flag says "no message base"), but the board refuses J.
    if (record.msgBasePath.empty() && !TrimBlanks(row.network).empty()) {
      withoutMessageBase.push_back(static_cast<int64_t>(number));
    }
    if (step) step->Entered(addition);
  }
  if (step) step->ScanDone();
  gatherer.reset();
  WarnConferencesAboveBoard(ctx, board,
                            ConferencesLeftOut(options, board, definitions, scanned, records));
  WarnConferencesWithoutMessageBase(ctx, board, withoutMessageBase);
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
