#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes sure the Debian packages the build needs, and any named as arguments, are
# installed: installs the missing ones when run as root, otherwise prints the apt-get
# line to run. Without the packages' recommendations: the build needs none of them.
set -eu
# fonts-unifont and python3-fonttools give pcbview's web pages their console font.
needed=(g++ cmake make libgtest-dev libgmock-dev libsqlite3-dev fonts-unifont python3-fonttools "$@")
missing=()
for package in "${needed[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# python3-fonttools depends on python3-scipy or python3-munkres; naming the small one
# keeps apt from choosing scipy, which brings numpy, pythran and a Boost development tree.
if [[ " ${missing[*]} " == *" python3-fonttools "* ]]; then
  missing+=(python3-munkres)
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
