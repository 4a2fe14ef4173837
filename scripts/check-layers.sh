#!/usr/bin/env bash
# Checks that every `#include "folder/…"` under src/ follows the rules of src/DEPENDENCIES.md:
# a folder includes only itself and the folders its rule names; and that only the places its
# ```widgets block names include a Qt Widgets header, so an engine stays usable without widgets.
#
#   bash scripts/check-layers.sh [tree]
#
# `tree` (default: the checkout) holds src/DEPENDENCIES.md and src/. Includes listed in
# scripts/layers-known.txt of that tree are allowed while they are being moved; any other break
# fails with the file, the line and the rule. Exit 0 when none, 1 otherwise, 2 for a bad tree.
# The Qt Widgets headers are the names in $QT_WIDGETS_DIR (default: the installed QtWidgets
# folder); without one the widget rule is skipped with a warning.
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

# Paths (globs below src/) whose files may include widgets, e.g. "ui/*" "*/views/*".
widget_places=()
while IFS= read -r line; do
  line="${line%%#*}"
  for place in $line; do widget_places+=("$place"); done
done < <(awk '/^```widgets/ {on=1; next} /^```/ {on=0} on' "$rules_file")

widgets_dir="${QT_WIDGETS_DIR:-}"
if [[ -z $widgets_dir ]]; then
  for candidate in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    [[ -d $candidate ]] && { widgets_dir=$candidate; break; }
  done
fi
declare -A widget_header
if [[ -n $widgets_dir && -d $widgets_dir ]]; then
  for header in "$widgets_dir"/Q*; do
    name="${header##*/}"
    [[ $name == *.h ]] && continue
    widget_header[$name]=1
  done
elif ((${#widget_places[@]})); then
  echo "check-layers: Qt Widgets başlıkları bulunamadı, arayüz kuralı atlandı" >&2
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

if ((${#widget_header[@]} && ${#widget_places[@]})); then
  # file:line:#include <QName> or <QtWidgets/QName>
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    lineno="${rest%%:*}"
    target="${rest#*<}"
    target="${target%%>*}"
    name="${target#QtWidgets/}"
    [[ $target == QtWidgets || $target == QtWidgets/* || -n ${widget_header[$name]:-} ]] || continue
    path="${file#src/}"
    ok=0
    for place in "${widget_places[@]}"; do
      # shellcheck disable=SC2053 # the place is a glob on purpose
      [[ $path == $place ]] && { ok=1; break; }
    done
    ((ok)) && continue
    key="$file: <$target>"
    if [[ -n ${known[$key]:-} ]]; then
      seen[$key]=1
      continue
    fi
    echo "$file:$lineno: <$target> bir arayüz başlığı; arayüz yalnız şuralarda: ${widget_places[*]}"
    broken=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[^>]*>' src --include='*.h' --include='*.cpp' | sort)
fi

for key in "${!known[@]}"; do
  [[ -n ${seen[$key]:-} ]] || echo "check-layers: artık gerekmeyen istisna (scripts/layers-known.txt): $key" >&2
done

if ((broken)); then
  echo "check-layers: katman kuralı bozuk" >&2
  exit 1
fi
echo "check-layers: tamam"
