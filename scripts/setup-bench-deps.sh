#!/usr/bin/env bash
# Installs the Debian packages the benchmarks run beside the application, when missing: the peers
# they measure it against. Not needed to build, test or run the application.
set -euo pipefail
packages=(# A Qt task bar that draws a button per window (bench_window_churn).
          lxqt-panel)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ((${#missing[@]})); then
  echo "Kuruluyor: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
