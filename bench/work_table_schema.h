// SPDX-License-Identifier: MIT
// The bench's own copy of the work table's layout, which its floor builds and its
// checksums walk: the bench links nothing of the product, and a test of the product
// checks this copy against the table's one definition.
#pragma once

#include <array>

namespace tamzo::bench {

// The columns, and the places of the two integers and the network.
constexpr int kColumns = 13;
constexpr int kNumberColumn = 1, kNetworkColumn = 2, kLevelColumn = 11;

constexpr const char* kCreateTable =
    "CREATE TABLE TempConfTable (CONFNAME TEXT, CONFNUMBER INTEGER, NETWORK TEXT, "
    "FILESIN TEXT, MSGSIN TEXT, BLTSIN TEXT, DOORSIN TEXT, ACTIVEMSGS TEXT, FILEAREAS TEXT, "
    "BLTS TEXT, DOORS TEXT, REQSECLEVEL INTEGER, PUBLICCONF TEXT)";

// The five indexes, each with the ORDER BY that walks it.
struct IndexSql {
  const char* name;
  const char* create;
  const char* order;
};
constexpr std::array<IndexSql, 5> kIndexes = {{
    {"Idx1", "CREATE INDEX Idx1 ON TempConfTable (CONFNUMBER)", "CONFNUMBER"},
    {"Idx2", "CREATE INDEX Idx2 ON TempConfTable (CONFNAME COLLATE DOSNOCASE)",
     "CONFNAME COLLATE DOSNOCASE"},
    {"Idx3", "CREATE INDEX Idx3 ON TempConfTable (NETWORK COLLATE DOSNOCASE, CONFNUMBER)",
     "NETWORK COLLATE DOSNOCASE, CONFNUMBER"},
    {"Idx4",
     "CREATE INDEX Idx4 ON TempConfTable (CONFNAME COLLATE DOSNOCASE, "
     "NETWORK COLLATE DOSNOCASE, CONFNUMBER)",
     "CONFNAME COLLATE DOSNOCASE, NETWORK COLLATE DOSNOCASE, CONFNUMBER"},
    {"Idx5", "CREATE INDEX Idx5 ON TempConfTable (NETWORK COLLATE DOSNOCASE)",
     "NETWORK COLLATE DOSNOCASE"},
}};

}  // namespace tamzo::bench
