#include "collect/conf_records.h"

#include <algorithm>

#include "common/files.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

// Records are read in chunks: a board of thousands of conferences costs a few reads.
constexpr uint64_t kRecordsPerChunk = 256;

}  // namespace

ConfDefRecord DecodeConfDef(std::string_view record) {
  ConfDefRecord decoded;
  decoded.confTitle = RecordText(record, 0, 14);
  decoded.publicFlag = static_cast<uint8_t>(record[14]);
  decoded.reqSecLevel = static_cast<int16_t>(static_cast<uint8_t>(record[20]) |
                                             (static_cast<uint8_t>(record[21]) << 8));
  decoded.msgBasePath = RecordText(record, 27, 32);
  decoded.doorsListPath = RecordText(record, 296, 33);
  decoded.bltListPath = RecordText(record, 358, 33);
  decoded.dirListPath = RecordText(record, 482, 33);
  return decoded;
}

ConfAddRecord DecodeConfAdd(std::string_view record) { return {RecordText(record, 92, 32)}; }

ConfDefReader::ConfDefReader(Context& ctx, const std::string& name)
    : ctx_(ctx), id_(OpenForRecords(ctx, name)), length_(FileLength(ctx, id_)) {}

ConfDefReader::~ConfDefReader() { CloseFile(ctx_, id_); }

uint64_t ConfDefReader::CompleteRecords() const {
  return length_ < kConfDefHeaderSize ? 0 : (length_ - kConfDefHeaderSize) / kConfDefRecordSize;
}

ConfDefRecord ConfDefReader::Read(uint64_t n) {
  if (n < chunkFirst_ || n >= chunkFirst_ + chunkCount_) {
    chunkFirst_ = n;
    chunkCount_ = std::min(kRecordsPerChunk, CompleteRecords() - n);
    chunk_ = ReadRecordBytes(ctx_, id_, kConfDefHeaderSize + n * kConfDefRecordSize,
                             chunkCount_ * kConfDefRecordSize);
  }
  size_t offset = (n - chunkFirst_) * kConfDefRecordSize;
  return DecodeConfDef(std::string_view(chunk_).substr(offset, kConfDefRecordSize));
}

ConfAddReader::ConfAddReader(Context& ctx, const std::string& name)
    : ctx_(ctx), id_(OpenForRecords(ctx, name)), length_(FileLength(ctx, id_)) {}

ConfAddReader::~ConfAddReader() { CloseFile(ctx_, id_); }

ConfAddRecord ConfAddReader::Read(uint64_t n) {
  if (n * kConfAddRecordSize >= length_) return {};
  if (n < chunkFirst_ || n >= chunkFirst_ + chunkCount_) {
    chunkFirst_ = n;
    uint64_t records = (length_ + kConfAddRecordSize - 1) / kConfAddRecordSize;
    chunkCount_ = std::min(kRecordsPerChunk, records - n);
    chunk_ = ReadRecordBytes(ctx_, id_, n * kConfAddRecordSize, chunkCount_ * kConfAddRecordSize);
  }
  size_t offset = (n - chunkFirst_) * kConfAddRecordSize;
  return DecodeConfAdd(std::string_view(chunk_).substr(offset, kConfAddRecordSize));
}

}  // namespace tamzo
