#!/usr/bin/env bash
# Installs the Debian packages the benchmarks run beside the application, when missing: the peers
# they measure it against. Not needed to build, test or run the application.
set -euo pipefail
packages=(# A Qt task bar that draws a button per window (bench_window_churn).
          lxqt-panel)
source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"
install_missing "${packages[@]}"
