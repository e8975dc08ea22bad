#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file of ours does not open with its SPDX line: C++ (.cc, .h,
# .cc.in), CMake, shell and Python (after a shebang line), man pages and the examples
# in contrib/. Checks the files git knows, committed or not yet (ignored ones aside),
# or outside a git work tree every file but the build folders'.
set -eu
cd "$(dirname "$0")/.."
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -type f -not -path './.git/*' -not -path './build/*' -not -path './build-*' | sed 's|^\./||'
  fi
}
spdx='SPDX-License-Identifier: MIT'
status=0
checked=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  first=$(head -n 1 "$file")
  case $file in
    *.cc | *.h | *.cc.in) want="// $spdx" ;;
    man/*.[1-8]) want=".\\\" $spdx" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | contrib/*) want="# $spdx" ;;
    *)
      # Scripts without a suffix (.ci/run) are known by their shebang line.
      [[ $first == '#!'* ]] || continue
      want="# $spdx"
      ;;
  esac
  checked=$((checked + 1))
  line=$first
  [[ $first == '#!'* ]] && line=$(sed -n 2p "$file")
  if [ "$line" != "$want" ]; then
    echo "$file: the first line (after a shebang) is not: $want" >&2
    status=1
  fi
done < <(list_files | sort)
[ "$status" -eq 0 ] && echo "SPDX: all $checked source files carry the line"
exit "$status"
