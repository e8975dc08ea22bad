// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/context.h"

namespace tamzo {

/// Sizes of the board's conference records.
inline constexpr size_t kConfDefRecordSize = 548;
inline constexpr size_t kConfDefHeaderSize = 2;
inline constexpr size_t kConfAddRecordSize = 256;

/// The fields of a conference definition record that the program uses.
struct ConfDefRecord {
  std::string confTitle;  ///< empty: the conference is not defined
  uint8_t publicFlag = 0;
  int16_t reqSecLevel = 0;
  std::string msgBasePath;
  std::string doorsListPath;
  std::string bltListPath;
  std::string dirListPath;
};

/// The field of an additional conference record that the program uses.
struct ConfAddRecord {
  std::string cmdListPath;  ///< empty: no command list of its own
};

/// Decodes a 548-byte conference definition record.
ConfDefRecord DecodeConfDef(std::string_view record);
/// Decodes a 256-byte additional conference record.
ConfAddRecord DecodeConfAdd(std::string_view record);

/// Reads a file of fixed-size records after a header, a chunk of records at a time:
/// a board of thousands of conferences costs a few reads. A missing file is empty.
class RecordFile {
 public:
  RecordFile(Context& ctx, const std::string& name, size_t headerSize, size_t recordSize);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  /// The file's length in bytes.
  uint64_t Length() const { return length_; }
  /// Records that start before the end of the file (the last one may be partial).
  uint64_t Records() const;
  /// Record n (from 0), zero-filled past the end of the file.
  std::string_view Record(uint64_t n);

 private:
  Context& ctx_;
  FileId id_;
  uint64_t length_;
  size_t headerSize_;
  size_t recordSize_;
  std::string chunk_;
  uint64_t chunkFirst_ = 0;
  uint64_t chunkCount_ = 0;
};

/// Reads the conference definition file record by record.
class ConfDefReader {
 public:
  ConfDefReader(Context& ctx, const std::string& name)
      : file_(ctx, name, kConfDefHeaderSize, kConfDefRecordSize) {}

  /// The file's length divided by the record size, as the scan announces it.
  int64_t RecordCount() const { return static_cast<int64_t>(file_.Length() / kConfDefRecordSize); }
  /// Whole records after the header; a partial last record is not one.
  uint64_t CompleteRecords() const;
  /// Record n (from 0).
  ConfDefRecord Read(uint64_t n) { return DecodeConfDef(file_.Record(n)); }
  /// Its bytes as stored.
  std::string_view Bytes(uint64_t n) { return file_.Record(n); }

 private:
  RecordFile file_;
};

/// Reads the additional conference file; a record beyond its end reads as blank.
class ConfAddReader {
 public:
  ConfAddReader(Context& ctx, const std::string& name) : file_(ctx, name, 0, kConfAddRecordSize) {}

  /// Record n (from 0).
  ConfAddRecord Read(uint64_t n) {
    return n < file_.Records() ? DecodeConfAdd(file_.Record(n)) : ConfAddRecord{};
  }

 private:
  RecordFile file_;
};

}  // namespace tamzo
