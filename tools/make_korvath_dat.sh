#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes data/Korvath.dat, the package text file: 70-byte blank-padded records,
# record n at byte offset 70*n-1 (the first 69 bytes are a file tag).
set -eu
out=${1:-"$(dirname "$0")/../data/Korvath.dat"}
declare -A text=(
  [49]="Press a key to continue with the files as they are."
  [87]="was not found.  Program aborted."
  [102]="Korvath - A required file is missing!"
  [211]=" Korvath Package Mismatch"
  [212]="The Korvath package files do not match this program."
  [213]="Korvath.opt or Korvath.cfg is missing, damaged or from"
  [214]="another version.  Run korvath-setup to repair them."
)
{
  printf '%-69s' "Korvath v1.0 text file"
  for n in $(seq 1 214); do printf '%-70s' "${text[$n]:-}"; done
} >"$out"
