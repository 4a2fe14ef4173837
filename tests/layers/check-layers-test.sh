#!/usr/bin/env bash
# The layer check on a small tree: a clean tree passes, a planted wrong include fails with its file,
# line and rule, a listed exception passes and says when it is no longer needed.
set -uo pipefail
checker="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$tree/src/platform" "$tree/src/ui" "$tree/src/files/views" "$tree/scripts"
cat > "$tree/src/DEPENDENCIES.md" <<'MD'
Prose that names no rule: files → ui.

```layers
platform:
ui: platform
files: platform ui   # a comment
```
MD
printf '#pragma once\n' > "$tree/src/platform/A.h"
printf '#pragma once\n#include "platform/A.h"\n#include <QString>\n#include "QtCore/qglobal.h"\n' > "$tree/src/ui/B.h"
printf '#include "files/views/C.h"\n#include "ui/B.h"\n  #  include "platform/A.h"\n' > "$tree/src/files/views/C.cpp"
printf '#pragma once\n' > "$tree/src/files/views/C.h"

out=$(bash "$checker" "$tree" 2>&1) || fail "a clean tree was refused: $out"

printf '#pragma once\n// a kit piece that reaches up\n#include "files/views/C.h"\n' > "$tree/src/ui/Bad.h"
out=$(bash "$checker" "$tree" 2>&1)
(($? == 1)) || fail "a planted include passed: $out"
grep -qF 'src/ui/Bad.h:3: ui → files yasak; ui yalnız şunları kullanır: platform' <<<"$out" ||
  fail "the break is not named with its file, line and rule: $out"

printf 'src/ui/Bad.h: files/views/C.h\nsrc/ui/Gone.h: files/views/C.h\n' > "$tree/scripts/layers-known.txt"
out=$(bash "$checker" "$tree" 2>&1) || fail "a listed exception was refused: $out"
grep -qF 'artık gerekmeyen istisna (scripts/layers-known.txt): src/ui/Gone.h: files/views/C.h' <<<"$out" ||
  fail "a stale exception is not reported: $out"

mkdir -p "$tree/src/extra"
printf '#include "platform/A.h"\n' > "$tree/src/extra/D.cpp"
out=$(bash "$checker" "$tree" 2>&1)
(($? == 1)) && grep -qF 'src/extra/D.cpp:1: "extra" klasörünün kuralı yok' <<<"$out" ||
  fail "a folder without a rule passed: $out"

rm -r "$tree/src/extra"
# Widgets only where the widgets block allows them; the headers are the names in a Qt folder.
mkdir -p "$tree/qt/QtWidgets" "$tree/src/files/engine"
touch "$tree/qt/QtWidgets/QWidget" "$tree/qt/QtWidgets/QPushButton" "$tree/qt/QtWidgets/qwidget.h"
printf '```widgets\n*/views/*\n```\n' >> "$tree/src/DEPENDENCIES.md"
printf '#include <QWidget>\n#include <QtWidgets/QPushButton>\n' >> "$tree/src/files/views/C.cpp"
printf '#include <QString>\n#include <QObject>\n' > "$tree/src/files/engine/E.cpp"
out=$(QT_WIDGETS_DIR="$tree/qt/QtWidgets" bash "$checker" "$tree" 2>&1) || fail "widgets in views were refused: $out"
printf '#include <QString>\n#include <QPushButton>\n' > "$tree/src/files/engine/E.cpp"
out=$(QT_WIDGETS_DIR="$tree/qt/QtWidgets" bash "$checker" "$tree" 2>&1)
(($? == 1)) && grep -qF 'src/files/engine/E.cpp:2: <QPushButton> bir arayüz başlığı' <<<"$out" ||
  fail "an engine including a widget passed: $out"
rm "$tree/src/files/engine/E.cpp"

rm "$tree/src/DEPENDENCIES.md"
bash "$checker" "$tree" >/dev/null 2>&1
(($? == 2)) || fail "a tree without rules is not a usage error"
echo "check-layers: 7 durum geçti"
