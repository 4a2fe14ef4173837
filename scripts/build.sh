#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info, Ninja, ccache, unity build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
export CCACHE_BASEDIR="$PWD"
# Debug info names the build folder; without this, clones in other folders would never hit.
export CCACHE_NOHASHDIR=true
# The precompiled header is included with -include: without these, ccache passes every compile through.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# TESSARAN_WERROR=ON (the CI's): any compiler warning fails the build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAN_WERROR="${TESSARAN_WERROR:-OFF}" >/dev/null
cmake --build build -j "${TESSARAN_JOBS:-$(nproc)}"
