#!/usr/bin/env bash
# Fuzzes one parser of outside input with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#
#   bash scripts/fuzz.sh <name> [seconds] [libFuzzer options…]
#
# <name> is one of fuzz/*.cpp (property_list, property_list_text, context_menu_json, command_url,
# switcher_options, privacy_database, launchctl_output, win_layout_table, keyboard_layout, env_text,
# brew_output, probe_output, proc_files, launch_plist, alias_file). Builds into ./build-fuzz, starts
# from fuzz/corpus/<name> and keeps what it learns in build-fuzz/corpus/<name>. An input that
# fails is written as crash-*; copy it into fuzz/corpus/<name>/ so the ordinary build's
# FuzzCorpus test replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: scripts/fuzz.sh <name> [seconds] [libFuzzer options…]}"
seconds="${2:-60}"
shift $(($# >= 2 ? 2 : 1))

missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/setup-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSARAN_FUZZ=ON -DTESSARAN_BUILD_TESTS=OFF -DTESSARAN_BUILD_BENCH=OFF >/dev/null
jobs="${TESSARAN_JOBS:-$(( ($(nproc) + 1) / 2 ))}"
cmake --build build-fuzz -j "$jobs" --target "fuzz_$name"

mkdir -p "build-fuzz/corpus/$name" "build-fuzz/crashes/$name"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# A list at the size cap takes seconds to write back out under the sanitizers: not a hang.
exec "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=2048 \
  -artifact_prefix="build-fuzz/crashes/$name/" "$@" "build-fuzz/corpus/$name" "fuzz/corpus/$name"
