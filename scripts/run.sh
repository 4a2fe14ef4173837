#!/usr/bin/env bash
# Builds and starts the application with any launch flags given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/Tessaran.app/Contents/MacOS/Tessaran "$@"
