#include "collect/work_table.h"

#include <unistd.h>

#include "common/error_handler.h"

namespace tamzo {
namespace {

constexpr TableIndex kAllIndexes[] = {TableIndex::kIdx1, TableIndex::kIdx2, TableIndex::kIdx3,
                                      TableIndex::kIdx4, TableIndex::kIdx5};

std::string TempBeside(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  return dir + "/." + name + ".tamzo-" + std::to_string(getpid());
}

}  // namespace

WorkTable::~WorkTable() {
  store_.Close();
  if (!tempHost_.empty()) ctx_.fs.RemoveHost(tempHost_);
}

void WorkTable::Run(const std::function<Failure()>& op) {
  ctx_.currentFileName = name_;
  Attempt(ctx_, op);
}

void WorkTable::CreateNew(const std::string& dosName) {
  name_ = dosName;
  Run([&] { return ctx_.fs.HostPath(dosName, PathPurpose::kCreate, &finalHost_); });
  tempHost_ = TempBeside(finalHost_);
  Run([&] {
    store_.Close();
    ctx_.fs.RemoveHost(tempHost_);
    if (Failure failure = store_.Create(tempHost_)) return failure;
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
  if (tempHost_.empty()) return std::nullopt;
  return HostReplacement{tempHost_, finalHost_, name_};
}

void WorkTable::First() {
  Run([&] { return store_.First(); });
}

void WorkTable::Next() {
  Run([&] { return store_.Next(); });
}

}  // namespace tamzo
