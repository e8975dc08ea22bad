#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file includes a header of a layer above its own (or of another
# layer of the same rank), as ARCHITECTURE.md's plan forbids. Tests are not layers.
set -eu
cd "$(dirname "$0")/.."
declare -A rank=(
  [platform]=0
  [common]=1 [pcbview]=1
  [startup]=2 [collect]=2
  [menu]=3
  [run]=4 [setup]=4
)
status=0
while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  [ -n "${rank[$layer]+set}" ] || { echo "$file: folder $layer is not in the layer plan" >&2; status=1; continue; }
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$layer" ] && continue
    [ -n "${rank[$target]+set}" ] || continue
    if [ "${rank[$target]}" -ge "${rank[$layer]}" ]; then
      echo "$file includes $included: $layer may not depend on $target" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.cc' -o -name '*.h' | grep -v '_test\.cc$' | grep -v '^src/main\.cc$' | sort)
[ "$status" -eq 0 ] && echo "layers: no include points up"
exit "$status"
