#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the quick start (scripts/demo.sh) from a fresh clone of this repository's HEAD in
# a fresh Debian 12: a minimal system made with debootstrap in a scratch folder, brought
# up to date, with nothing else installed. It fails when the build misses a package
# that scripts/ensure-packages.sh does not install, or when the web page comes out
# without the console font, and prints how much apt downloaded for the quick start.
# Needs root and the network to a Debian mirror (TAMZO_DEBIAN_MIRROR, default
# http://deb.debian.org/debian; without one it is skipped); takes a minute or two.
set -eu
cd "$(dirname "$0")/.."
mirror=${TAMZO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-debian-quick-start.sh: debootstrap and chroot need root" >&2
  exit 1
fi
scripts/ensure-packages.sh debootstrap git
# What is checked is the package list, not the network: without a mirror it says so and
# passes.
if ! wget -q --spider --timeout=20 --tries=2 "$mirror/dists/bookworm/Release"; then
  echo "fresh Debian 12: skipped, no Debian mirror answers at $mirror (set TAMZO_DEBIAN_MIRROR)"
  exit 0
fi
work=$(mktemp -d)
# Nothing is mounted inside, so removing the folder is the whole clean-up.
trap 'rm -rf "$work"' EXIT
root=$work/root

echo "fresh Debian 12: debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 20 "$work/debootstrap.log"
  exit 1
}
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
in_root sh -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
  apt-get dist-upgrade -y -qq && apt-get clean' >"$work/upgrade.log" 2>&1 || {
  tail -n 20 "$work/upgrade.log"
  exit 1
}

git clone -q "$PWD" "$root/src/tamzo"
echo "fresh Debian 12: scripts/demo.sh in a fresh clone of $(git rev-parse --short HEAD)"
if ! in_root bash -c 'cd /src/tamzo && scripts/demo.sh' >"$work/demo.log" 2>&1; then
  tail -n 40 "$work/demo.log"
  echo "fresh Debian 12: the quick start failed" >&2
  exit 1
fi
if ! grep -q 'data:font/woff;base64,' "$root/src/tamzo/build/sample-board/menu.html"; then
  grep -i -A2 'warning' "$work/demo.log" || true
  echo "fresh Debian 12: the web page has no console font" >&2
  exit 1
fi
# apt keeps what it downloaded in its cache (emptied before the quick start).
count=0
bytes=0
for deb in "$root"/var/cache/apt/archives/*.deb; do
  [ -f "$deb" ] || continue
  count=$((count + 1))
  bytes=$((bytes + $(stat -c %s "$deb")))
done
awk -v b="$bytes" -v n="$count" \
  'BEGIN { printf "fresh Debian 12: the quick start passed; apt downloaded %.1f MiB (%d packages)\n", b / 1048576, n }'
