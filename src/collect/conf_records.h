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

/// Reads the conference definition file record by record.
class ConfDefReader {
 public:
  ConfDefReader(Context& ctx, const std::string& name);
  ~ConfDefReader();
  ConfDefReader(const ConfDefReader&) = delete;
  ConfDefReader& operator=(const ConfDefReader&) = delete;

  /// The file's length divided by the record size, as the scan announces it.
  int64_t RecordCount() const { return static_cast<int64_t>(length_ / kConfDefRecordSize); }
  /// Whole records after the header; a partial last record is not one.
  uint64_t CompleteRecords() const;
  /// Record n (from 0).
  ConfDefRecord Read(uint64_t n);

 private:
  Context& ctx_;
  FileId id_;
  uint64_t length_;
  std::string chunk_;
  uint64_t chunkFirst_ = 0;
  uint64_t chunkCount_ = 0;
};

/// Reads the additional conference file; a record beyond its end reads as blank.
class ConfAddReader {
 public:
  ConfAddReader(Context& ctx, const std::string& name);
  ~ConfAddReader();
  ConfAddReader(const ConfAddReader&) = delete;
  ConfAddReader& operator=(const ConfAddReader&) = delete;

  /// Record n (from 0).
  ConfAddRecord Read(uint64_t n);

 private:
  Context& ctx_;
  FileId id_;
  uint64_t length_;
  std::string chunk_;
  uint64_t chunkFirst_ = 0;
  uint64_t chunkCount_ = 0;
};

}  // namespace tamzo
