#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes sure the Debian packages the build needs, and any named as arguments, are
# installed: installs the missing ones when run as root, otherwise prints the apt-get
# line to run. Without the packages' recommendations: the build needs none of them.
set -eu
# unifont (the glyphs in unifont.hex; it brings fonts-unifont, whose unifont.otf holds the
# copyright and licence records) and zlib1g-dev give pcbview's web pages their console font.
# libssl-dev gives libcrypto, whose SHA-256 fingerprints the files tamzo puts in place.
needed=(g++ cmake make libgtest-dev libgmock-dev libsqlite3-dev libssl-dev unifont zlib1g-dev "$@")
missing=()
for package in "${needed[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
