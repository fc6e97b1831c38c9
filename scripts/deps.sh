#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages needed to build, test and benchmark Tarnwell,
# and any given as arguments, only those that are missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config zlib1g-dev
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  xvfb xauth imagemagick xdotool x11-utils python3-xlib xclip
  fonts-dejavu-core
  dpkg-dev file desktop-file-utils librsvg2-bin
  lintian appstream bash-completion zsh
  "$@"
)

missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
