#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file includes a header it may not, as ARCHITECTURE.md's plan says.
# Tests are not layers.
#   src/LAYER/   headers of its own folder and of layers ranked below it only;
#   src/main.cc  the top: run/ and the layers it stands on that give the host's services
#                and the help text (startup/, common/, platform/), nothing of the stages;
#   tools/       boardgen/ its own folder and, of the product, only the text-mode library
#                (platform/cp437.h, ansi_colour.h, env_file.h); font/ the same and the
#                declaration of the font it writes (pcbview/console_font.h): both are second
#                opinions on the product's files and link nothing else of it;
#   bench/       its own headers and boardgen/'s boards, nothing of src/: it times the
#                built programs as whole processes.
set -eu
cd "$(dirname "$0")/.."
declare -A rank=(
  [platform]=0
  [common]=1 [pcbview]=1
  [startup]=2 [collect]=2
  [menu]=3
  [run]=4
  [setup]=5
)
text_mode="platform/cp437.h platform/ansi_colour.h platform/env_file.h"
status=0

# The quoted includes of a file that name a folder.
includes() { sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$1"; }

refuse() {
  echo "$1 includes $2: $3" >&2
  status=1
}

while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  [ -n "${rank[$layer]+set}" ] || { echo "$file: folder $layer is not in the layer plan" >&2; status=1; continue; }
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$layer" ] && continue
    [ -n "${rank[$target]+set}" ] || continue
    if [ "${rank[$target]}" -ge "${rank[$layer]}" ]; then
      refuse "$file" "$included" "$layer may not depend on $target"
    fi
  done < <(includes "$file")
done < <(find src -name '*.cc' -o -name '*.h' | grep -v '_test\.cc$' | grep -v '^src/main\.cc$' | sort)

while IFS= read -r included; do
  case ${included%%/*} in
    run | startup | common | platform) ;;
    *) refuse src/main.cc "$included" "main may include run/, startup/, common/ and platform/ only" ;;
  esac
done < <(includes src/main.cc)

while IFS= read -r file; do
  tool=${file#tools/}
  tool=${tool%%/*}
  allowed="$text_mode"
  [ "$tool" = font ] && allowed="$allowed pcbview/console_font.h"
  while IFS= read -r included; do
    [ "${included%%/*}" = "$tool" ] && continue
    case " $allowed " in *" $included "*) continue ;; esac
    refuse "$file" "$included" "tools/$tool may include its own headers and the text-mode library only"
  done < <(includes "$file")
done < <(find tools -name '*.cc' -o -name '*.h' | grep -v '_test\.cc$' | sort)

while IFS= read -r file; do
  while IFS= read -r included; do
    [ "${included%%/*}" = boardgen ] && continue
    refuse "$file" "$included" "bench may include its own headers and boardgen/ only"
  done < <(includes "$file")
done < <(find bench -name '*.cc' -o -name '*.h' | sort)

[ "$status" -eq 0 ] && echo "layers: no include points up or out of its plan"
exit "$status"
