#!/usr/bin/env bash
# Builds and runs every test suite.
#
#   bash scripts/test.sh [ctest arguments…]
#   bash scripts/test.sh --sanitize [--target <name>]… [ctest arguments…]
#
# --sanitize builds into ./build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report fails the test that printed it). --target builds only the named targets (repeatable);
# everything after the options goes to ctest, e.g. `-R switcher`.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
targets=()
while (($#)); do
  case "$1" in
    --sanitize) sanitize=1; shift ;;
    --target) targets+=("$2"); shift 2 ;;
    *) break ;;
  esac
done

jobs="${TESSARAN_JOBS:-$(nproc)}"
if ((jobs > 8)); then jobs=8; fi

if ((sanitize == 0)); then
  bash scripts/build.sh
  cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@"
  exit
fi

# Instrumented compiles take about twice the memory: fewer at once unless asked.
build_jobs="${TESSARAN_JOBS:-$(( (jobs + 1) / 2 ))}"
bash scripts/setup-deps.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# The precompiled header is included with -include: without these, ccache passes every compile through.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSARAN_BUILD_BENCH=OFF >/dev/null
if ((${#targets[@]})); then
  cmake --build build-sanitize -j "$build_jobs" --target "${targets[@]}"
else
  cmake --build build-sanitize -j "$build_jobs"
fi

supp="$PWD/scripts/sanitize"
# intercept_tls_get_addr=0: this compiler's runtime records each thread's dynamic TLS blocks
# (those of libraries loaded at run time, as the program's core and windowed parts are); at exit
# the leak check found a record of one pool thread holding no valid range ("DTLS 6 at
# 0x0007000000a1-0x00af000011a3") and died on it ("Tracer caught signal 11"). Without the
# records those blocks are not scanned as roots: a leak check can then report more, never less.
tls="intercept_tls_get_addr=0"
export ASAN_OPTIONS="$tls:suppressions=$supp/asan.supp:detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="$tls:suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@"
