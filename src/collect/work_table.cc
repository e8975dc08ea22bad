#include "collect/work_table.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <string_view>
#include <thread>
#include <utility>

#include "common/error_handler.h"

namespace tamzo {
namespace {

constexpr TableIndex kAllIndexes[] = {TableIndex::kIdx1, TableIndex::kIdx2, TableIndex::kIdx3,
                                      TableIndex::kIdx4, TableIndex::kIdx5};

// Rows the scan hands over at a time: one wake-up of the builder per batch.
constexpr size_t kBatch = 256;

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  size_t n = std::min(N, text.size());
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', N - n);
}

void PutText(char& field, const std::string& text) {
  field = text.empty() ? ' ' : text[0];
}

template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return {field, N};
}

int CompareNumbers(int32_t a, int32_t b) {
  return (a > b) - (a < b);
}

}  // namespace

PackedRow Pack(const ConfTableRow& row) {
  PackedRow packed;
  PutText(packed.confName, row.confName);
  PutText(packed.network, row.network);
  PutText(packed.filesIn, row.filesIn);
  PutText(packed.msgsIn, row.msgsIn);
  PutText(packed.bltsIn, row.bltsIn);
  PutText(packed.doorsIn, row.doorsIn);
  PutText(packed.activeMsgs, row.activeMsgs);
  PutText(packed.fileAreas, row.fileAreas);
  PutText(packed.blts, row.blts);
  PutText(packed.doors, row.doors);
  PutText(packed.publicConf, row.publicConf);
  packed.reqSecLevel = row.reqSecLevel;
  packed.confNumber = row.confNumber;
  return packed;
}

ConfTableRow Unpack(const PackedRow& packed) {
  ConfTableRow row;
  row.confName.assign(Text(packed.confName));
  row.confNumber = packed.confNumber;
  row.network.assign(Text(packed.network));
  row.filesIn.assign(1, packed.filesIn);
  row.msgsIn.assign(1, packed.msgsIn);
  row.bltsIn.assign(1, packed.bltsIn);
  row.doorsIn.assign(1, packed.doorsIn);
  row.activeMsgs.assign(Text(packed.activeMsgs));
  row.fileAreas.assign(Text(packed.fileAreas));
  row.blts.assign(Text(packed.blts));
  row.doors.assign(Text(packed.doors));
  row.reqSecLevel = packed.reqSecLevel;
  row.publicConf.assign(1, packed.publicConf);
  return row;
}

// The key columns of each index as the store defines it (IndexSql).
bool BeforeInIndex(TableIndex index, const PackedRow& a, const PackedRow& b) {
  int order = 0;
  switch (index) {
    case TableIndex::kIdx1:
      order = CompareNumbers(a.confNumber, b.confNumber);
      break;
    case TableIndex::kIdx2:
      order = CompareCollated(Text(a.confName), Text(b.confName));
      break;
    case TableIndex::kIdx3:
      order = CompareCollated(Text(a.network), Text(b.network));
      if (order == 0) order = CompareNumbers(a.confNumber, b.confNumber);
      break;
    case TableIndex::kIdx4:
      order = CompareCollated(Text(a.confName), Text(b.confName));
      if (order == 0) order = CompareCollated(Text(a.network), Text(b.network));
      if (order == 0) order = CompareNumbers(a.confNumber, b.confNumber);
      break;
    case TableIndex::kIdx5:
      order = CompareCollated(Text(a.network), Text(b.network));
      break;
  }
  return order < 0;
}

// Fills a new store from the rows the scan appends, then builds the indexes and
// commits, on a thread of its own. Only that thread uses the store until Join; the
// rows are shared under the mutex while the scan appends them.
class TableBuilder {
 public:
  TableBuilder(WorkTableStore& store, std::vector<PackedRow>& rows) : store_(store), rows_(rows) {
    // Signals are the main thread's: its next file operation turns them into the end
    // of the run.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([this] { result_ = Build(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~TableBuilder() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      abandoned_ = true;
    }
    wake_.notify_one();
    store_.Interrupt();
    thread_.join();
  }

  void Append(const PackedRow& row) {
    size_t count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rows_.push_back(row);
      count = rows_.size();
    }
    if (count % kBatch == 0) wake_.notify_one();
  }

  void Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    wake_.notify_one();
  }

  Failure Join() {
    thread_.join();
    return result_;
  }

 private:
  Failure Build() {
    size_t taken = 0;
    std::vector<PackedRow> batch;
    for (bool last = false; !last;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return abandoned_ || finished_ || rows_.size() - taken >= kBatch; });
        if (abandoned_) return {};
        batch.assign(rows_.begin() + static_cast<std::ptrdiff_t>(taken), rows_.end());
        taken = rows_.size();
        last = finished_;
      }
      for (const PackedRow& row : batch) {
        if (Failure failure = store_.Insert(Unpack(row))) return failure;
      }
    }
    // The indexes are built once over the finished rows, in their order, which costs a
    // fraction of keeping five indexes up to date row by row.
    for (TableIndex index : kAllIndexes) {
      if (Failure failure = store_.CreateIndex(index)) return failure;
    }
    return store_.Commit();
  }

  WorkTableStore& store_;
  std::vector<PackedRow>& rows_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  bool abandoned_ = false;
  Failure result_;
  std::thread thread_;
};

WorkTable::WorkTable(Context& ctx) : ctx_(ctx) {}

WorkTable::~WorkTable() {
  builder_.reset();
  store_.Close();
  if (tempId_ != 0 && !replaced_) ctx_.fs.DiscardTemp(tempId_);
}

void WorkTable::CreateNew(const std::string& dosName) {
  name_ = dosName;
  Touch();
  // The file system names and removes the temporary file; SQLite writes it.
  Attempt(ctx_, [&] { return ctx_.fs.CreateTemp(dosName, &tempId_); });
  pending_ = ctx_.fs.FinishTemp(tempId_);
  pending_.name = name_;
  Attempt(ctx_, [&] {
    if (Failure failure = store_.Create(pending_.temp)) return failure;
    return store_.Begin();
  });
  builder_ = std::make_unique<TableBuilder>(store_, rows_);
}

void WorkTable::OpenExisting(const std::string& dosName) {
  name_ = dosName;
  Touch();
  std::string host;
  Attempt(ctx_, [&] { return ctx_.fs.HostPath(dosName, PathPurpose::kExisting, &host); });
  // One read through the table in insertion order; the walks sort in memory.
  Attempt(ctx_, [&] {
    rows_.clear();
    if (Failure failure = store_.Open(host)) return failure;
    return store_.ReadAll([&](const ConfTableRow& row) { rows_.push_back(Pack(row)); });
  });
  store_.Close();
}

// Each step of the table records it as the current file, as when every step was a
// file operation of its own: a later failure that names no file of its own names it.
void WorkTable::Touch() {
  ctx_.errors.currentFileName = name_;
}

void WorkTable::Insert(const ConfTableRow& row) {
  Touch();
  if (builder_) {
    builder_->Append(Pack(row));
  } else {
    rows_.push_back(Pack(row));
  }
}

void WorkTable::FinishScan() {
  Touch();
  if (builder_) builder_->Finish();
}

// The whole table again, in this thread: after a failure of the builder that the error
// handler retries.
Failure WorkTable::BuildHere() {
  if (Failure failure = store_.Create(pending_.temp)) return failure;
  if (Failure failure = store_.Begin()) return failure;
  for (const PackedRow& row : rows_) {
    if (Failure failure = store_.Insert(Unpack(row))) return failure;
  }
  for (TableIndex index : kAllIndexes) {
    if (Failure failure = store_.CreateIndex(index)) return failure;
  }
  return store_.Commit();
}

void WorkTable::Settle() {
  if (!builder_) return;
  Failure built = builder_->Join();
  builder_.reset();
  Touch();
  bool first = true;
  Attempt(ctx_, [&] {
    if (!std::exchange(first, false)) return BuildHere();
    return built;
  });
}

std::optional<HostReplacement> WorkTable::Pending() {
  Settle();
  store_.Close();
  if (tempId_ == 0) return std::nullopt;
  return pending_;
}

void WorkTable::First() {
  Touch();
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    return BeforeInIndex(index_, rows_[a], rows_[b]);
  });
  at_ = 0;
  Load();
}

void WorkTable::Next() {
  Touch();
  if (AtEnd()) return;
  ++at_;
  Load();
}

void WorkTable::Load() {
  if (!AtEnd()) current_ = Unpack(rows_[order_[at_]]);
}

}  // namespace tamzo
