// SPDX-License-Identifier: MIT
#include "menu/menu_writer.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "collect/sort_order.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"
#include "common/written_files.h"
#include "menu/display_width.h"
#include "menu/menu_colours.h"
#include "menu/menu_layout.h"
#include "platform/file_version.h"

namespace tamzo {
namespace {

constexpr int kNetworkSlots = 11;
constexpr int kConferenceSlots = 12;

enum class Section { kNetwork, kConference };

// TAMZO.HDR as last read, and the version it had: read again only when one stat shows
// that it may have changed, which gives the same pages as reading it for every page.
class PageHeaderText {
 public:
  const std::vector<std::string>& Lines(Context& ctx);

 private:
  bool valid_ = false;
  std::optional<FileVersion> version_;
  std::vector<std::string> lines_;
};

// What makes a line that wide: its value codes at their widest.
std::string WidestCodesText(const std::vector<WidestCode>& codes) {
  std::string text = " with ";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += i + 1 == codes.size() ? " and " : ", ";
    text += codes[i].code + " at " + std::to_string(codes[i].columns);
  }
  return text +
         (codes.size() == 1 ? " columns, its widest value" : " columns, their widest values");
}

// The board's screen wraps a line that reaches column 80 at once, so such a line leaves
// an empty row on every page of the menu; a caller's long name can make it that wide.
void WarnIfTooWide(Context& ctx, const std::string& name, size_t number, const std::string& line) {
  std::optional<DisplayedWidth> width = WidestDisplayedWidth(line);
  if (!width || width->columns <= kWidestScreenLine) return;
  Warn(ctx, name + " line " + std::to_string(number),
       "is " + std::to_string(width->columns) + " columns wide on the caller's screen" +
           (width->widest.empty() ? "" : WidestCodesText(width->widest)) +
           "; the board wraps a line that reaches column 80, which takes an extra row on every "
           "page (keep header lines within 79 columns)");
}

const std::vector<std::string>& PageHeaderText::Lines(Context& ctx) {
  const std::string name = ctx.package.programDir + "TAMZO.HDR";
  std::optional<FileVersion> now = VersionOf(ctx.fs, name);
  if (valid_ && StillAsRead(version_, now)) {
    ctx.errors.currentFileName = name;
    return lines_;
  }
  valid_ = false;
  lines_.clear();
  if (!FileExists(ctx, name)) return lines_;
  TextReader reader(ctx, name);
  for (std::string line; reader.Next(&line);) {
    WarnIfTooWide(ctx, name, lines_.size() + 1, line);
    lines_.push_back(line);
  }
  version_ = now;
  valid_ = true;
  return lines_;
}

class MenuWriter {
 public:
  MenuWriter(Context& ctx, Collection& collection)
      : ctx_(ctx),
        options_(collection.options),
        board_(collection.board),
        display_(*collection.display),
        text_(*collection.text),
        table_(collection.table) {}

  std::vector<HostReplacement> Run();

 private:
  // A line of the layout, formatted straight into the file's buffer.
  template <typename... Params, typename... Args>
  void Display(void (*format)(std::string&, Params...), const Args&... args) {
    WriteLine(display_, format, args...);
  }
  template <typename... Params, typename... Args>
  void Text(void (*format)(std::string&, Params...), const Args&... args) {
    WriteLine(text_, format, args...);
  }
  template <typename... Params, typename... Args>
  static void WriteLine(ReplacementFile& file, void (*format)(std::string&, Params...),
                        const Args&... args) {
    file.WriteFormatted([&](std::string& out) {
      format(out, args...);
      out += "\r\n";
    });
  }
  void Display(const std::string& line) {
    display_.Write(line);
    display_.Write("\r\n");
  }
  void WritePageHeader();
  void CopyPageHeaderText();
  void WritePageFooter();
  void WriteNetworkSection();
  void WriteNetworkRow(const NetworkFields& fields);
  void WriteConferenceSection();
  void ShowConference(const ConfTableRow& row, const ConferenceFields& fields);
  bool Visible(const ConfTableRow& row) const;
  void SkipRowsTheBoardLacks();

  Context& ctx_;
  const RunOptions& options_;
  const BoardConfig& board_;
  ReplacementFile& display_;
  ReplacementFile& text_;
  WorkTable& table_;
  Section section_ = Section::kNetwork;
  int pageCount_ = 0;
  int networkRowsOnPage_ = 0;
  float totalMessages_ = 0;
  float totalConferences_ = 0;
  std::string caption_;
  MenuColours colours_;
  ColourFileCache colourCache_;
  PageHeaderText header_;
  std::vector<int64_t> leftOut_;  // rows of conferences the board does not have
};

void MenuWriter::CopyPageHeaderText() {
  for (const std::string& line : header_.Lines(ctx_)) Display(line);
}

void MenuWriter::WritePageHeader() {
  ++pageCount_;
  Display(layout::ClearLine);
  Display(layout::TitleLine);
  CopyPageHeaderText();
  ReadMenuColours(ctx_, options_.cfgFile, colours_, &colourCache_);
  bool firstPage = pageCount_ == 1;
  Display(layout::TopLine, colours_);
  if (firstPage) Text(layout::TextRule);
  if (section_ == Section::kNetwork) {
    Display(layout::NetworkHeading, colours_);
    Text(layout::TextNetworkHeading);
  } else {
    Display(layout::ConferenceHeading, colours_);
    if (firstPage) Text(layout::TextConferenceHeading);
  }
  Display(layout::Separator, colours_);
  if (firstPage) Text(layout::TextRule);
}

void MenuWriter::WritePageFooter() {
  if (section_ == Section::kConference) Display(layout::CaptionLine, colours_, caption_);
  Display(layout::BottomLine, colours_);
  Display(layout::MoreLine, options_.ppeOutput);
}

void MenuWriter::WriteNetworkRow(const NetworkFields& fields) {
  if (networkRowsOnPage_ < kNetworkSlots) {
    Display(layout::NetworkLine, colours_, fields);
    ++networkRowsOnPage_;
  } else {
    Display(layout::Separator, colours_);
    Display(layout::BareBarLine, colours_);
    WritePageFooter();
    WritePageHeader();
    Display(layout::NetworkContinuationLine, colours_, fields);
    networkRowsOnPage_ = 1;
  }
  Text(layout::TextNetworkLine, fields);
}

// Rows the board does not have count nowhere; a row that would be listed is named.
void MenuWriter::SkipRowsTheBoardLacks() {
  for (; !table_.AtEnd() && !BoardHasConference(board_, table_.Current().confNumber);
       table_.Next()) {
    const ConfTableRow& row = table_.Current();
    if (!TrimmedBlanks(row.confName).empty() && !TrimmedBlanks(row.network).empty()) {
      leftOut_.push_back(row.confNumber);
    }
  }
}

void MenuWriter::WriteNetworkSection() {
  table_.SetIndex(TableIndex::kIdx5);
  table_.First();
  section_ = Section::kNetwork;
  WritePageHeader();
  SkipRowsTheBoardLacks();
  while (!table_.AtEnd()) {
    const std::string network = table_.Current().network;
    std::string lastName;
    int conferences = 0;
    float messages = 0;
    while (!table_.AtEnd() && CompareCollated(table_.Current().network, network) == 0) {
      const ConfTableRow& row = table_.Current();
      auto value = static_cast<float>(NumericValue(row.activeMsgs));
      ++conferences;
      messages += value;
      totalConferences_ += 1;
      totalMessages_ += value;
      lastName = row.network;
      table_.Next();
      SkipRowsTheBoardLacks();
    }
    WriteNetworkRow(
        {lastName, PadLeft(WholeNumberText(messages), 5), PadLeft(std::to_string(conferences), 5)});
  }
  for (int slot = networkRowsOnPage_; slot < kNetworkSlots; ++slot) {
    Display(layout::BlankLine, colours_);
  }
  Display(layout::Separator, colours_);
  Text(layout::TextRule);
  NetworkFields totals{"", PadLeft(WholeNumberText(totalMessages_), 5),
                       PadLeft(WholeNumberText(totalConferences_), 5)};
  Display(layout::TotalsLine, colours_, totals);
  Text(layout::TextTotalsLine, totals);
  WritePageFooter();
}

bool MenuWriter::Visible(const ConfTableRow& row) const {
  if (UpperAscii(TrimmedBlanks(row.confName)) == "MAIN BOARD") return true;
  if (row.publicConf[0] == 1 && row.reqSecLevel <= NumericValue(options_.secLevel)) return true;
  return options_.allConfs;
}

void MenuWriter::ShowConference(const ConfTableRow& row, const ConferenceFields& fields) {
  ShowPanelConference(ctx_, fields.number, row.confName, row.network,
                      PanelNumber<3>(row.reqSecLevel), row.publicConf[0] != 1 ? "Yes" : "No ");
}

void MenuWriter::WriteConferenceSection() {
  WritePageHeader();
  int slots = 0;
  for (; !table_.AtEnd(); table_.Next()) {
    const ConfTableRow& row = table_.Current();
    const std::string_view name = TrimmedBlanks(row.confName);
    const std::string_view network = TrimmedBlanks(row.network);
    if (name.empty() || network.empty() || !BoardHasConference(board_, row.confNumber)) continue;
    if (++slots == kConferenceSlots + 1) {
      WritePageFooter();
      WritePageHeader();
      slots = 1;
    }
    ConferenceFields fields{PadLeft(std::to_string(row.confNumber), 5),
                            PadRight(name, 14),
                            PadRight(network, 9),
                            PadLeft(TrimmedBlanks(row.activeMsgs), 5),
                            PadLeft(TrimmedBlanks(row.fileAreas), 3),
                            PadLeft(TrimmedBlanks(row.blts), 3),
                            PadLeft(TrimmedBlanks(row.doors), 3)};
    ShowConference(row, fields);
    if (Visible(row)) {
      Display(layout::ConferenceLine, colours_, fields);
      Text(layout::TextConferenceLine, fields);
    } else {
      --slots;
    }
  }
  for (; slots < kConferenceSlots; ++slots) Display(layout::BlankLine, colours_);
  WritePageFooter();
}

std::vector<HostReplacement> MenuWriter::Run() {
  ShowStage(ctx_, "Writing Menu", "Writing NetWork Totals");
  WriteNetworkSection();
  section_ = Section::kConference;
  pageCount_ = 0;
  ShowStep(ctx_, "Writing Conference Information");
  // The order was made current before the scan; selecting it again gives the caption
  // of the page footers and starts the walk afresh after the network section.
  caption_ = SelectSortOrder(ctx_, table_, options_.sortType);
  table_.First();
  ClearBottomRow(ctx_);
  WriteConferenceSection();
  std::sort(leftOut_.begin(), leftOut_.end());
  WarnConferencesAboveBoard(ctx_, board_, leftOut_);
  // The menu's files are finished and synced while the table's thread may still be
  // committing; a sort-only run has nothing to wait for.
  const bool syncNow = table_.Building();
  return {text_.Finish(syncNow), display_.Finish(syncNow)};
}

}  // namespace

std::vector<HostReplacement> WriteConferenceMenu(Context& ctx, Collection& collection) {
  return MenuWriter(ctx, collection).Run();
}

void KeepMenusTamzoDidNotWrite(Context& ctx, const Collection& collection,
                               const WrittenRecord& record) {
  KeepFilesNotWritten(ctx, record, {collection.text->Name(), collection.display->Name()});
}

bool PutMenuInPlace(Context& ctx, Collection& collection, std::vector<HostReplacement> files) {
  // A sort-only run's menu belongs with the table it was written from.
  std::optional<CommitGuard> guard;
  if (collection.options.sortCmd) {
    guard = CommitGuard{WorkTableFile(ctx), collection.table.VersionRead()};
  }
  // What the menu's files replace is kept where tamzo did not write it, and the record
  // of what tamzo wrote goes in place with them.
  WrittenRecord record = ReadWrittenRecord(ctx);
  KeepMenusTamzoDidNotWrite(ctx, collection, record);
  NoteWritten(ctx, record, collection.text->Name(), collection.text->Written());
  NoteWritten(ctx, record, collection.display->Name(), collection.display->Written());
  ReplacementFile recordFile(ctx, WrittenRecordFile(ctx));
  recordFile.Write(record.Format());
  // The table's thread may still be committing: it is waited for only now, after the
  // record's work. The work table, the text copy and the menu go in place together,
  // the menu last: nodes and later runs see the old set or the new one.
  if (std::optional<HostReplacement> table = collection.table.Pending()) {
    files.insert(files.begin(), *table);
  }
  files.insert(files.begin(), recordFile.Finish());
  if (!ReplaceTogether(ctx, files, guard ? &*guard : nullptr)) return false;
  recordFile.Replaced();
  collection.table.Replaced();
  collection.text->Replaced();
  collection.display->Replaced();
  CloseAllFiles(ctx);
  ShowDone(ctx);
  return true;
}

}  // namespace tamzo
