// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "boardgen/bench_board.h"
#include "results.h"

namespace tamzo::bench {

/// Generates the board (in a child process, which keeps this one small), runs tamzo on
/// it (which warms the cache and leaves CMENU.MDB and the menu for the sort-only run and
/// the baselines), takes its checksums and gives the floor the old files it replaces.
Board PrepareBoard(const Options& options, boardgen::BenchLayout layout, int size);
/// Every board of the rounds: each layout in each size.
std::vector<Board> PrepareBoards(const Options& options);
/// The checksums of the board's menu, text copy and table as they are now.
Checksums RunFacts(const Options& options, const Board& board);
/// Removes a board's tree and the files the bench keeps beside it.
void RemoveBoard(const Board& board);

}  // namespace tamzo::bench
