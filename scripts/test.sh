#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything in build/ and runs all tests. Arguments go to cmake (.ci/run passes
# -DTAMZO_WERROR=ON).
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure
