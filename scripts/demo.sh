#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything, generates the sample board into build/sample-board, runs tamzo on
# it and shows the menu as a caller sees it.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tamzo pcbview boardgen
rm -rf build/sample-board
build/boardgen sample/board.txt build/sample-board >/dev/null
# shellcheck disable=SC1091
set -a; . build/sample-board/korvath.env; set +a
echo "KORVATH=$KORVATH"
echo "KORVATH_DRIVES=$KORVATH_DRIVES"
echo "KORVATH_CWD=$KORVATH_CWD"
build/tamzo
menu=build/sample-board/c/PCB/GEN/CNFN
build/pcbview --html build/sample-board/menu.html "$menu"
build/pcbview "$menu"
echo "The menu is $menu (text copy $menu.TXT); as a web page: build/sample-board/menu.html"
