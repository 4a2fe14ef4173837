#!/usr/bin/env bash
# Checks that settings are read and written only through their module's table: outside
# src/platform, no code calls a Defaults object's key methods with a key of its own, and a
# SettingKey row is declared only in a table (a *Prefs.h header).
#
#   bash scripts/check-settings.sh [tree]
#
# Exit 0 when none, 1 otherwise with the file and line.
set -euo pipefail
tree="${1:-$(dirname "$0")/..}"
cd "$tree"
[[ -d src ]] || { echo "check-settings: $tree/src yok" >&2; exit 2; }

status=0
methods='(value|setValue|remove|contains|boolValue|stringValue|doubleValue|intValue|platformBool)'
# The objects a module holds its Defaults under; the migration copies a whole domain, key by key.
holders='(Defaults::standard\(\)|\bm_defaults|\bdefaults|\bfinder[A-Za-z]*|\bprefs)'
while IFS= read -r hit; do
  echo "check-settings: anahtar tablo dışında okunuyor ya da yazılıyor: $hit" >&2
  status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' "${holders}\s*(\.|->)\s*${methods}\(" src \
  | grep -vE '^src/platform/|^src/shared/PrefsMigration\.cpp:' || true)

while IFS= read -r hit; do
  echo "check-settings: ayar satırı tablo dışında: $hit" >&2
  status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' 'SettingKey<[^>]+>\s+[A-Za-z_]+\s*\{' src \
  | grep -vE '^src/[a-z]+/([a-z]+/)?[A-Za-z]+Prefs\.h:' || true)

((status == 0)) && echo "check-settings: tamam"
exit "$status"
