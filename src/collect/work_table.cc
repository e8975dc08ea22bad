#include "collect/work_table.h"

#include "common/error_handler.h"

namespace tamzo {
namespace {

constexpr TableIndex kAllIndexes[] = {TableIndex::kIdx1, TableIndex::kIdx2, TableIndex::kIdx3,
                                      TableIndex::kIdx4, TableIndex::kIdx5};

}  // namespace

WorkTable::~WorkTable() {
  store_.Close();
  if (tempId_ != 0 && !replaced_) ctx_.fs.DiscardTemp(tempId_);
}

void WorkTable::Run(const std::function<Failure()>& op) {
  ctx_.errors.currentFileName = name_;
  Attempt(ctx_, op);
}

void WorkTable::CreateNew(const std::string& dosName) {
  name_ = dosName;
  // The file system names and removes the temporary file; SQLite writes it.
  Run([&] { return ctx_.fs.CreateTemp(dosName, &tempId_); });
  pending_ = ctx_.fs.FinishTemp(tempId_);
  pending_.name = name_;
  Run([&] {
    if (Failure failure = store_.Create(pending_.temp)) return failure;
    return store_.Begin();
  });
}

void WorkTable::OpenExisting(const std::string& dosName) {
  name_ = dosName;
  std::string host;
  Run([&] { return ctx_.fs.HostPath(dosName, PathPurpose::kExisting, &host); });
  Run([&] { return store_.Open(host); });
}

void WorkTable::Insert(const ConfTableRow& row) {
  Run([&] { return store_.Insert(row); });
}

void WorkTable::FinishScan() {
  // The indexes are built once over the finished rows, in their order, which costs a
  // fraction of keeping five indexes up to date row by row.
  Run([&] {
    for (TableIndex index : kAllIndexes) {
      if (Failure failure = store_.CreateIndex(index)) return failure;
    }
    return store_.Commit();
  });
}

std::optional<HostReplacement> WorkTable::Pending() {
  store_.Close();
  if (tempId_ == 0) return std::nullopt;
  return pending_;
}

void WorkTable::First() {
  Run([&] { return store_.First(); });
}

void WorkTable::Next() {
  Run([&] { return store_.Next(); });
}

}  // namespace tamzo
