#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config qt6-base-dev libgl1-mesa-dev
          libsqlite3-dev libplist-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
          bash zsh adwaita-icon-theme sqlite3 qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Kuruluyor: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
