// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace tamzo {

/// One row of the work table: fixed-width, blank-padded CP437 texts and two integers.
/// Its columns, their names, types and widths are kTableColumns.
struct ConfTableRow {
  std::string confName = std::string(14, ' ');
  int32_t confNumber = 0;
  std::string network = std::string(14, ' ');
  std::string filesIn = " ";  ///< 254 counted, 250 none, as the other three flags
  std::string msgsIn = " ";
  std::string bltsIn = " ";
  std::string doorsIn = " ";
  std::string activeMsgs = std::string(5, ' ');
  std::string fileAreas = std::string(3, ' ');
  std::string blts = std::string(3, ' ');
  std::string doors = std::string(3, ' ');
  int16_t reqSecLevel = 0;
  std::string publicConf = std::string(1, '\0');  ///< the board's flag byte
  bool operator==(const ConfTableRow&) const = default;
};

/// A column of the work table: its name, and the row's field that holds it. A text
/// (SQL TEXT) has a width, to which it is cut or blank-padded; an integer field is an
/// INTEGER column.
template <class Field>
struct TableColumn {
  using Type = Field;
  const char* name;
  Field ConfTableRow::*field;
  size_t width = 0;  ///< a text's characters
};

/// The work table's columns in their order: the one definition from which the store's
/// SQL and checks and the packed rows are made, and which the bench's copy is tested
/// against.
inline constexpr std::tuple kTableColumns{
    TableColumn<std::string>{"CONFNAME", &ConfTableRow::confName, 14},
    TableColumn<int32_t>{"CONFNUMBER", &ConfTableRow::confNumber},
    TableColumn<std::string>{"NETWORK", &ConfTableRow::network, 14},
    TableColumn<std::string>{"FILESIN", &ConfTableRow::filesIn, 1},
    TableColumn<std::string>{"MSGSIN", &ConfTableRow::msgsIn, 1},
    TableColumn<std::string>{"BLTSIN", &ConfTableRow::bltsIn, 1},
    TableColumn<std::string>{"DOORSIN", &ConfTableRow::doorsIn, 1},
    TableColumn<std::string>{"ACTIVEMSGS", &ConfTableRow::activeMsgs, 5},
    TableColumn<std::string>{"FILEAREAS", &ConfTableRow::fileAreas, 3},
    TableColumn<std::string>{"BLTS", &ConfTableRow::blts, 3},
    TableColumn<std::string>{"DOORS", &ConfTableRow::doors, 3},
    TableColumn<int16_t>{"REQSECLEVEL", &ConfTableRow::reqSecLevel},
    TableColumn<std::string>{"PUBLICCONF", &ConfTableRow::publicConf, 1},
};
inline constexpr size_t kTableColumnCount = std::tuple_size_v<decltype(kTableColumns)>;

/// Calls f(column, i) for each column and its place, in order (unrolled at compile time).
template <class F>
constexpr void ForEachColumn(F&& f) {
  std::apply(
      [&](const auto&... column) {
        size_t i = 0;
        (f(column, i++), ...);
      },
      kTableColumns);
}

/// Whether a column (its type, as decltype gives it) is a text.
template <class Column>
inline constexpr bool kIsText =
    std::is_same_v<typename std::remove_cvref_t<Column>::Type, std::string>;

/// The place of the column that the row's field holds.
template <auto Field>
constexpr size_t ColumnOf() {
  size_t found = kTableColumnCount;
  ForEachColumn([&](const auto& column, size_t i) {
    if constexpr (std::is_same_v<decltype(column.field), decltype(Field)>) {
      if (column.field == Field) found = i;
    }
  });
  return found;
}

namespace table_row {

// Where each column starts in a packed row, and its end: a text in its width, an
// integer in its own bytes.
inline constexpr std::array<size_t, kTableColumnCount + 1> kOffsets = [] {
  std::array<size_t, kTableColumnCount + 1> at{};
  ForEachColumn([&](const auto& column, size_t i) {
    using Column = decltype(column);
    if constexpr (kIsText<Column>) {
      at[i + 1] = at[i] + column.width;
    } else {
      at[i + 1] = at[i] + sizeof(typename std::remove_cvref_t<Column>::Type);
    }
  });
  return at;
}();

}  // namespace table_row

/// A row as the table's 53 bytes: each column in its order, a text in its width (cut or
/// blank-padded, as the table gives it back), an integer in its own bytes.
struct PackedRow {
  std::array<char, table_row::kOffsets.back()> bytes;

  /// The text column that the row's field holds, in its width.
  template <auto Field>
  std::string_view Text() const {
    constexpr size_t i = ColumnOf<Field>();
    return {bytes.data() + table_row::kOffsets[i],
            table_row::kOffsets[i + 1] - table_row::kOffsets[i]};
  }
  /// The integer column that the row's field holds.
  template <auto Field>
  auto Number() const {
    typename std::tuple_element_t<ColumnOf<Field>(), decltype(kTableColumns)>::Type value;
    std::memcpy(&value, bytes.data() + table_row::kOffsets[ColumnOf<Field>()], sizeof value);
    return value;
  }
};
static_assert(sizeof(PackedRow) == 53);

/// A row with each text cut or blank-padded to its width, as the table gives it back.
PackedRow Pack(const ConfTableRow& row);
ConfTableRow Unpack(const PackedRow& row);
/// Unpack into a row's own strings, which keep their storage.
void UnpackInto(const PackedRow& packed, ConfTableRow& row);

}  // namespace tamzo
