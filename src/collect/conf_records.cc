// SPDX-License-Identifier: MIT
#include "collect/conf_records.h"

#include <algorithm>

#include "common/files.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

// Records are read in chunks: a board of thousands of conferences costs a few reads.
constexpr uint64_t kRecordsPerChunk = 256;

}  // namespace

// The flag and level bytes are indexed without a bounds check, so the record must hold at least 22
// bytes.
ConfDefRecord DecodeConfDef(std::string_view record) {
  ConfDefRecord decoded;
  decoded.confTitle = RecordText(record, 0, 14);
  decoded.publicFlag = static_cast<uint8_t>(record[14]);
  // Low byte first: 0x2C, 0x01 gives 300. The unsigned casts stop a byte above 127 from
  // sign-extending over the other one.
  decoded.reqSecLevel = static_cast<int16_t>(static_cast<uint8_t>(record[20]) |
                                             (static_cast<uint8_t>(record[21]) << 8));
  decoded.msgBasePath = RecordText(record, 27, 32);
  decoded.doorsListPath = RecordText(record, 296, 33);
  decoded.bltListPath = RecordText(record, 358, 33);
  decoded.dirListPath = RecordText(record, 482, 33);
  return decoded;
}

ConfAddRecord DecodeConfAdd(std::string_view record) {
  return {RecordText(record, 92, 32)};
}

RecordFile::RecordFile(Context& ctx, const std::string& name, size_t headerSize, size_t recordSize)
    : ctx_(ctx),
      id_(OpenForRecords(ctx, name)),
      length_(FileLength(ctx, id_)),
      headerSize_(headerSize),
      recordSize_(recordSize) {}

RecordFile::~RecordFile() {
  CloseFile(ctx_, id_);
}

uint64_t RecordFile::Records() const {
  if (length_ <= headerSize_) return 0;
  // Rounds up to count a partial last record: without a header, 257 bytes make two 256-byte
  // records.
  return (length_ - headerSize_ + recordSize_ - 1) / recordSize_;
}

// The view points into chunk_, so it holds only until a call that loads another chunk.
std::string_view RecordFile::Record(uint64_t n) {
  if (n < chunkFirst_ || n >= chunkFirst_ + chunkCount_) {
    chunkFirst_ = n;
    // With 300 records, n = 256 loads 44. Capping n keeps the subtraction from wrapping; past the
    // end one record is still requested.
    chunkCount_ =
        std::max<uint64_t>(1, std::min(kRecordsPerChunk, Records() - std::min(n, Records())));
    chunk_ = ReadRecordBytes(ctx_, id_, headerSize_ + n * recordSize_, chunkCount_ * recordSize_);
  }
  return std::string_view(chunk_).substr((n - chunkFirst_) * recordSize_, recordSize_);
}

uint64_t ConfDefReader::CompleteRecords() const {
  uint64_t length = file_.Length();
  // Rounds down, unlike Records(): 1645 bytes give 2 here, 3 there.
  return length < kConfDefHeaderSize ? 0 : (length - kConfDefHeaderSize) / kConfDefRecordSize;
}

}  // namespace tamzo
