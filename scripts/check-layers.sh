#!/usr/bin/env bash
# Checks that every `#include "folder/…"` under src/ follows the rules of src/DEPENDENCIES.md:
# a folder includes only itself and the folders its rule names.
#
#   bash scripts/check-layers.sh [tree]
#
# `tree` (default: the checkout) holds src/DEPENDENCIES.md and src/. Includes listed in
# scripts/layers-known.txt of that tree are allowed while they are being moved; any other break
# fails with the file, the line and the rule. Exit 0 when none, 1 otherwise, 2 for a bad tree.
set -euo pipefail
tree="${1:-$(dirname "$0")/..}"
cd "$tree"

rules_file=src/DEPENDENCIES.md
[[ -f $rules_file ]] || { echo "check-layers: $tree/$rules_file yok" >&2; exit 2; }

# The rules sit in the one ```layers block: "folder: allowed folders…"; "*" allows every folder.
declare -A allowed
while IFS= read -r line; do
  line="${line%%#*}"
  [[ $line == *:* ]] || continue
  folder="${line%%:*}"
  folder="${folder//[[:space:]]/}"
  [[ -n $folder ]] || continue
  allowed[$folder]=" $folder ${line#*:} "
done < <(awk '/^```layers/ {on=1; next} /^```/ {on=0} on' "$rules_file")
((${#allowed[@]})) || { echo "check-layers: $rules_file içinde kural yok" >&2; exit 2; }

declare -A known
if [[ -f scripts/layers-known.txt ]]; then
  while IFS= read -r line; do
    line="${line%%#*}"
    line="${line%"${line##*[![:space:]]}"}"
    [[ -n $line ]] && known[$line]=1
  done < scripts/layers-known.txt
fi

broken=0
declare -A seen
# file:line:#include "target/…"
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  lineno="${rest%%:*}"
  target="${rest#*\"}"
  target="${target%%\"*}"
  [[ $target == */* ]] || continue
  from="${file#src/}"
  from="${from%%/*}"
  to="${target%%/*}"
  [[ -d src/$to ]] || continue # a library's own header, not one of our folders
  rule="${allowed[$from]:-}"
  if [[ -z $rule ]]; then
    echo "$file:$lineno: \"$from\" klasörünün kuralı yok ($rules_file)"
    broken=1
    continue
  fi
  [[ $rule == *" * "* || $rule == *" $to "* ]] && continue
  key="$file: $target"
  if [[ -n ${known[$key]:-} ]]; then
    seen[$key]=1
    continue
  fi
  others=$(echo ${rule# $from })
  echo "$file:$lineno: $from → $to yasak; $from yalnız şunları kullanır: ${others:-(hiçbiri)}"
  broken=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/' src --include='*.h' --include='*.cpp' | sort)

for key in "${!known[@]}"; do
  [[ -n ${seen[$key]:-} ]] || echo "check-layers: artık gerekmeyen istisna (scripts/layers-known.txt): $key" >&2
done

if ((broken)); then
  echo "check-layers: katman kuralı bozuk" >&2
  exit 1
fi
echo "check-layers: tamam"
