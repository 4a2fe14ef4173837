#!/usr/bin/env bash
# Applies .clang-format to every source file.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i
