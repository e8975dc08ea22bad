// SPDX-License-Identifier: MIT
#include "collect/work_table.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <thread>
#include <utility>

#include "common/error_handler.h"
#include "common/run_check.h"
#include "platform/mutex.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

// Rows the scan hands over at a time: one wake-up of the builder per batch.
constexpr size_t kBatch = 256;

// A text column without its trailing blanks, which the collation ignores anyway: cut
// once per walk, not at every comparison.
std::string_view KeyText(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// The key columns of the indexes for one row.
struct SortKey {
  std::string_view name, network;
  int32_t number;
  explicit SortKey(const PackedRow& row)
      : name(KeyText(row.Text<&ConfTableRow::confName>())),
        network(KeyText(row.Text<&ConfTableRow::network>())),
        number(row.Number<&ConfTableRow::confNumber>()) {}
};

int CompareKey(KeyColumn column, const SortKey& a, const SortKey& b) {
  switch (column) {
    case KeyColumn::kConfName:
      return CompareCollated(a.name, b.name);
    case KeyColumn::kNetwork:
      return CompareCollated(a.network, b.network);
    case KeyColumn::kConfNumber:
      return (a.number > b.number) - (a.number < b.number);
  }
  return 0;
}

// The order of the index's SQL (TableIndexes), in memory.
bool BeforeInIndex(const IndexKeys& index, const SortKey& a, const SortKey& b) {
  for (size_t k = 0; k < index.keyCount; ++k) {
    if (int order = CompareKey(index.keys[k], a, b)) return order < 0;
  }
  return false;
}

// Whether order (of every row, once each) is the one a stable sort gives: no row before
// one that comes first in the index, and rows with equal keys in insertion order.
template <typename Before>
bool InStableOrder(const std::vector<uint32_t>& order, const Before& before) {
  for (size_t i = 1; i < order.size(); ++i) {
    const uint32_t a = order[i - 1], b = order[i];
    if (before(b, a) || (a > b && !before(a, b))) return false;
  }
  return true;
}

Failure CreateIndexes(WorkTableStore& store) {
  for (const IndexKeys& index : TableIndexes()) {
    if (Failure failure = store.CreateIndex(index.index)) return failure;
  }
  return {};
}

// Stores the rows and commits, the way the builder does, so that the file is the same
// whichever thread built it.
Failure StoreRows(WorkTableStore& store, const std::vector<PackedRow>& rows) {
  if (Failure failure = CreateIndexes(store)) return failure;
  if (Failure failure = store.Insert(rows)) return failure;
  return store.Commit();
}

}  // namespace

// Fills a new store from the rows the scan appends, on a thread of its own, and commits
// once the scan has ended. It makes the database in the temporary file itself, so that
// the scan need not wait for that. The indexes are made before the first row and kept
// up to date row by row: that costs this thread more than building them at the end,
// but it does so while the scan goes on, so the table is ready about when the scan ends
// instead of holding up the commit. Only that thread uses the store until Join; the
// rows are shared under the mutex while the scan appends them.
class TableBuilder {
 public:
  TableBuilder(WorkTableStore& store, std::string hostPath, std::vector<PackedRow>& rows)
      : store_(store), hostPath_(std::move(hostPath)), rows_(rows) {}
  ~TableBuilder() {
    if (!thread_.Joinable()) return;
    {
      MutexLock lock(mutex_);
      abandoned_ = true;
    }
    wake_.NotifyOne();
    store_.Interrupt();
    thread_.Join();
  }

  /// Starts the thread; false when none can start (the caller then stores the rows).
  bool Start(FileSystem& fs) { return !fs.StartThread([this] { Run(); }, &thread_); }

  void Append(const PackedRow& row) {
    size_t count;
    {
      MutexLock lock(mutex_);
      rows_.push_back(row);
      count = rows_.size();
    }
    if (count % kBatch == 0) wake_.NotifyOne();
  }

  void Finish() {
    {
      MutexLock lock(mutex_);
      finished_ = true;
    }
    wake_.NotifyOne();
  }

  // A signal that ends the run ends the wait too; the destructor then interrupts the
  // store and waits only for that.
  Failure Join() {
    for (;;) {
      {
        MutexLock lock(mutex_);
        if (done_) break;
        doneCv_.WaitFor(mutex_, std::chrono::milliseconds(50));
      }
      ThrowIfInterrupted();
    }
    thread_.Join();
    MutexLock lock(mutex_);
    return result_;
  }

 private:
  void Run() {
    Failure result;
    try {
      result = Build();
    } catch (const std::bad_alloc&) {
      result = {kOutOfMemory, ""};
    }
    MutexLock lock(mutex_);
    result_ = result;
    done_ = true;
    doneCv_.NotifyAll();
  }

  Failure Build() {
    {
      // Under the mutex, so that the destructor, which interrupts the store, meets it
      // either not yet made or made.
      MutexLock lock(mutex_);
      if (abandoned_) return {};
      if (Failure failure = store_.Create(hostPath_)) return failure;
    }
    if (Failure failure = store_.Begin()) return failure;
    if (Failure failure = CreateIndexes(store_)) return failure;
    size_t taken = 0;
    std::vector<PackedRow> batch;
    for (bool last = false; !last;) {
      {
        MutexLock lock(mutex_);
        while (!abandoned_ && !finished_ && rows_.size() - taken < kBatch) wake_.Wait(mutex_);
        if (abandoned_) return {};
        batch.assign(rows_.begin() + static_cast<std::ptrdiff_t>(taken), rows_.end());
        taken = rows_.size();
        last = finished_;
      }
      if (Failure failure = store_.Insert(batch)) return failure;
    }
    return store_.Commit();
  }

  WorkTableStore& store_;
  const std::string hostPath_;
  Mutex mutex_;
  std::vector<PackedRow>& rows_ TAMZO_GUARDED_BY(mutex_);
  CondVar wake_;    // rows to store, the scan's end or the run's
  CondVar doneCv_;  // the table is committed, or failed
  bool finished_ TAMZO_GUARDED_BY(mutex_) = false;
  bool abandoned_ TAMZO_GUARDED_BY(mutex_) = false;
  bool done_ TAMZO_GUARDED_BY(mutex_) = false;
  Failure result_ TAMZO_GUARDED_BY(mutex_);
  WorkerThread thread_;
};

std::string WorkTableFile(const Context& ctx) {
  return ctx.package.programDir + "CMENU.MDB";
}

WorkTable::WorkTable(Context& ctx) : ctx_(ctx) {}

WorkTable::~WorkTable() {
  builder_.reset();
  store_.Close();
  if (tempId_ != 0 && !replaced_) ctx_.fs.DiscardTemp(tempId_);
}

void WorkTable::CreateNew(const std::string& dosName) {
  name_ = dosName;
  Touch();
  // A check keeps the rows in memory only, once it knows that the run could write it.
  if (Checking(ctx_)) {
    CheckWritable(ctx_, dosName, WriteKind::kReplace);
    return;
  }
  // The file system names and removes the temporary file; SQLite writes it.
  Attempt(ctx_, [&] { return ctx_.commit.CreateTemp(dosName, &tempId_); });
  pending_ = ctx_.fs.FinishTemp(tempId_);
  pending_.name = name_;
  // The database is made in the file by the builder's thread, or, without a thread,
  // once the menu is written, while the rows wait in memory; its failure goes to the
  // error handler when the table is settled.
  builder_ = std::make_unique<TableBuilder>(store_, pending_.temp, rows_);
  if (!builder_->Start(ctx_.fs)) builder_.reset();
  storeHere_ = !builder_;
}

void WorkTable::OpenExisting(const std::string& dosName, std::optional<TableIndex> walked) {
  name_ = dosName;
  Touch();
  // Taken before the read: a table put in place meanwhile is then seen as a change.
  read_ = VersionOf(ctx_.fs, dosName);
  std::string host;
  Attempt(ctx_, [&] { return ctx_.fs.HostPath(dosName, PathPurpose::kExisting, &host); });
  // One read through the table in insertion order; the walks sort in memory.
  Attempt(ctx_, [&] {
    rows_.clear();
    if (Failure failure = store_.Open(host)) return failure;
    // Room for the rows at once, instead of copying them over each time the vector grows
    // (a board's conference numbers have 16 bits: rowids spread wider say nothing).
    uint64_t spanned = 0;
    if (Failure failure = store_.RowidsSpanned(&spanned)) return failure;
    rows_.reserve(static_cast<size_t>(std::min<uint64_t>(spanned, uint64_t{1} << 16)));
    auto keep = [&](const PackedRow& row) { rows_.push_back(row); };
    // The indexes that the writer's walks use are read through, as those walks did, so
    // that a damaged one still ends the run; all five when the walk is not known. The
    // walks write a menu, which needs no flags of the scan.
    if (!walked) return store_.ReadAll(keep);
    std::vector<TableIndex> checked{TableIndex::kIdx5};
    if (*walked != TableIndex::kIdx5) checked.push_back(*walked);
    return store_.ReadAll(keep, checked, WorkTableStore::Columns::kForMenu);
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

// The whole table in this thread: without a builder, and after a failure of the
// builder that the error handler retries.
Failure WorkTable::BuildHere() {
  if (Failure failure = store_.Create(pending_.temp)) return failure;
  if (Failure failure = store_.Begin()) return failure;
  return StoreRows(store_, rows_);
}

void WorkTable::Settle() {
  if (!builder_ && !storeHere_) return;
  Failure built = builder_ ? builder_->Join() : BuildHere();
  builder_.reset();
  storeHere_ = false;
  Touch();
  bool first = true;
  Attempt(ctx_, [&] {
    if (!std::exchange(first, false)) return BuildHere();
    return built;
  });
  pending_.synced = true;  // by the store's commit
}

std::optional<HostReplacement> WorkTable::Pending() {
  Settle();
  store_.Close();
  if (tempId_ == 0) return std::nullopt;
  return pending_;
}

void WorkTable::First() {
  Touch();
  const std::vector<SortKey> keys(rows_.begin(), rows_.end());
  const IndexKeys& index = KeysOf(index_);
  auto before = [&](uint32_t a, uint32_t b) { return BeforeInIndex(index, keys[a], keys[b]); };
  // Stable: rows with equal keys stay in insertion order. The last walk's order, or the
  // order of insertion, is often that order already (the network walk and the walk by
  // network and number, over rows inserted in number order): then it is kept as it is.
  if (order_.size() != rows_.size() || !InStableOrder(order_, before)) {
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    if (!InStableOrder(order_, before)) std::stable_sort(order_.begin(), order_.end(), before);
  }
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
  if (!AtEnd()) UnpackInto(rows_[order_[at_]], current_);
}

}  // namespace tamzo
