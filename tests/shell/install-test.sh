#!/usr/bin/env bash
# Installs the build into a temporary prefix (with a blank in its name, stripped, as packagers
# do) and judges what lands there with this desktop's own tools: desktop-file-validate,
# appstreamcli, pngcheck and rsvg-convert. Then the installed launcher runs a core print and a
# windowed flag, and a command chosen through the installed extension while the application is
# not running starts the installed application, which takes the command only when the
# extension's sealed digest matches the file in the bundle. The build folder's own
# install_manifest.txt, with which a user removes a real install, is left as it was.
#   install-test.sh <cmake> <build folder> <application id>
set -euo pipefail
cmake="$1"
build="$2"
id="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
prefix="$scratch/pre fix"
manifest="$build/install_manifest.txt"
if [ -e "$manifest" ]; then cp -p "$manifest" "$scratch/manifest.before"; fi
# Every install rule is of the default component: naming it installs the same files, and the list
# goes to that component's manifest, not to the one of a plain install.
"$cmake" --install "$build" --prefix "$prefix" --strip --component Unspecified >"$scratch/install.log" 2>&1 \
  || fail "install: $(tail -20 "$scratch/install.log")"
mv "$build/install_manifest_Unspecified.txt" "$scratch/install_manifest.txt" \
  || fail "the install wrote no manifest"
if [ -e "$scratch/manifest.before" ]; then
  cmp -s "$scratch/manifest.before" "$manifest" || fail "the build folder's install_manifest.txt was rewritten"
else
  [ ! -e "$manifest" ] || fail "the test left an install_manifest.txt in the build folder"
fi

bundle="$prefix/lib/tessaran/Tessaran.app"
appex="$bundle/Contents/PlugIns/TessaranFinder.appex"
entry="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
icons="$prefix/share/icons/hicolor"
for f in "$prefix/bin/tessaran" "$bundle/Contents/MacOS/Tessaran" "$appex/Contents/MacOS/TessaranFinder"; do
  [ -f "$f" ] && [ -x "$f" ] || fail "not an executable file: $f"
done
for f in "$bundle/Contents/Info.plist" "$bundle/Contents/Frameworks/libTessaranCore.so" \
  "$bundle/Contents/Frameworks/libTessaranWindows.so" "$appex/Contents/Info.plist" "$appex/Contents/CodeDigest" \
  "$entry" "$metainfo" "$icons/scalable/apps/$id.svg"; do
  [ -f "$f" ] || fail "missing: $f"
done
[ -d "$bundle/Contents/Resources" ] || fail "missing: $bundle/Contents/Resources"
grep -q "<string>$id</string>" "$bundle/Contents/Info.plist" || fail "the bundle's identifier is not $id"
# The installed bundle names its launcher (the open-at-login entry starts that); the build
# tree's names none, so from there the entry starts the bundle's executable.
launcher=$(grep -A1 '<key>TessaranLauncher</key>' "$bundle/Contents/Info.plist" | sed -n 's|.*<string>\(.*\)</string>.*|\1|p')
[ -n "$launcher" ] && [ "$(readlink -f "$bundle/$launcher")" = "$(readlink -f "$prefix/bin/tessaran")" ] \
  || fail "the installed bundle's launcher is '$launcher'"
! grep -q TessaranLauncher "$build/Tessaran.app/Contents/Info.plist" || fail "the build tree's bundle names a launcher"
# Everything that was written at install time is in the manifest, so it can be removed again.
for f in "$entry" "$appex/Contents/CodeDigest"; do
  grep -qxF "$f" "$scratch/install_manifest.txt" || fail "not in the manifest: $f"
done

# The menu entry: valid, and starting the launcher by its absolute (quoted) path.
desktop-file-validate "$entry" >"$scratch/out" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "desktop-file-validate: $(cat "$scratch/out")"
grep -qxF "Exec=\"$prefix/bin/tessaran\"" "$entry" || fail "Exec: $(grep '^Exec=' "$entry")"
grep -qxF "Icon=$id" "$entry" || fail "Icon: $(grep '^Icon=' "$entry")"

# The metainfo on its own, then together with the entry and icons it names.
appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/out" 2>&1 \
  || fail "appstreamcli validate: $(cat "$scratch/out")"
appstreamcli validate-tree --no-net "$prefix" >"$scratch/out" 2>&1 \
  || fail "appstreamcli validate-tree: $(cat "$scratch/out")"

# Icons: each PNG whole and of its folder's size; the SVG draws.
for size in 16 22 24 32 48 64 128 256 512; do
  png="$icons/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "missing: $png"
  pngcheck "$png" >"$scratch/out" 2>&1 || fail "pngcheck: $(cat "$scratch/out")"
  grep -q "(${size}x${size}," "$scratch/out" || fail "$png: $(cat "$scratch/out")"
done
rsvg-convert -w 48 -h 48 -o "$scratch/svg.png" "$icons/scalable/apps/$id.svg" 2>"$scratch/out" \
  || fail "rsvg-convert: $(cat "$scratch/out")"
pngcheck "$scratch/svg.png" | grep -q '(48x48,' || fail "the SVG did not render at 48x48"

# The launcher starts the bundle's executable with the arguments as given, also through a link
# and from another folder; a core print needs nothing else.
# TMPDIR too: the extension's last place to look for a running copy lies under it, and a copy
# running on this machine must not answer in the installed one's place.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR" "$TMPDIR"
mkdir -p "$HOME" "$scratch/tree/a b" "$scratch/elsewhere"
touch "$scratch/tree/a b/bir.txt" "$scratch/tree/iki.log"
unset DISPLAY WAYLAND_DISPLAY
ln -s "$prefix/bin/tessaran" "$scratch/elsewhere/tessaran"
(cd "$scratch/elsewhere" && ./tessaran --files-search-print "$scratch/tree" '*.txt') >"$scratch/out" 2>"$scratch/err" \
  || fail "the launcher's search print: $(cat "$scratch/err")"
[ "$(cat "$scratch/out")" = "$(printf 'a b/bir.txt\nderin arama: 1 sonuç')" ] || fail "search print: $(cat "$scratch/out")"
# The desktop print loads the installed bundle's X11 library, a windowed flag its windowed one:
# each answers that there is no display.
status=0
"$prefix/bin/tessaran" --desktop-print >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q 'Gerçek masaüstü açılamadı' "$scratch/out" \
  || fail "--desktop-print through the launcher: exit $status, $(cat "$scratch/out")"
status=0
env -u QT_QPA_PLATFORM "$prefix/bin/tessaran" --select doctor >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q 'Tessaran: ekran bulunamadı' "$scratch/out" \
  || fail "a windowed flag through the launcher: exit $status, $(cat "$scratch/out")"

# The installed extension's digest is the one sealed beside it ...
[ "$(sha256sum "$appex/Contents/MacOS/TessaranFinder" | cut -d' ' -f1)" = "$(tr -d '[:space:]' <"$appex/Contents/CodeDigest")" ] \
  || fail "CodeDigest does not match the installed extension"
# The installed application, once, as a user first starts it: it writes the menu's configuration,
# from which the extension builds its menus.
# Running, and not only a zombie waiting for its parent.
alive() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" != Z ]; }
stop_app() {
  kill -TERM "$app_pid"
  for _ in $(seq 1 100); do
    alive "$app_pid" || break
    sleep 0.1
  done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true # only a child of ours
  app_pid=""
}
QT_QPA_PLATFORM=offscreen "$prefix/bin/tessaran" >/dev/null 2>"$scratch/app.err" &
app_pid=$!
for _ in $(seq 1 300); do
  alive "$app_pid" || fail "the application ended: $(cat "$scratch/app.err")"
  [ -S "$XDG_RUNTIME_DIR/tessaran/commands.sock" ] && [ -f "$XDG_DATA_HOME/tessaran/ContextMenu.json" ] && break
  sleep 0.1
done
[ -f "$XDG_DATA_HOME/tessaran/ContextMenu.json" ] || fail "the application wrote no menu configuration"
stop_app
# ... and, while the application is not running, a command chosen through the extension starts the
# installed application (through its launcher, as the menu entry does), which takes it.
mkdir -p "$scratch/Belgeler"
status=0
QT_QPA_PLATFORM=offscreen "$appex/Contents/MacOS/TessaranFinder" --kind 1 --target "$scratch/Belgeler" \
  --choose "Yeni/Metin Belgesi" >/dev/null 2>"$scratch/finder.err" || status=$?
# The copy it started, by its executable in this prefix.
for exe in /proc/[0-9]*/exe; do
  if [ "$(readlink "$exe" 2>/dev/null)" = "$bundle/Contents/MacOS/Tessaran" ]; then
    app_pid=${exe#/proc/}
    app_pid=${app_pid%/exe}
  fi
done
[ "$status" -eq 0 ] || fail "the extension: exit $status, $(cat "$scratch/finder.err")"
[ -n "$app_pid" ] || fail "no installed application is running"
for _ in $(seq 1 300); do
  [ -f "$scratch/Belgeler/Yeni Metin Belgesi.txt" ] && break
  sleep 0.1
done
[ -f "$scratch/Belgeler/Yeni Metin Belgesi.txt" ] || fail "no document was created"
stop_app
echo "install: $(wc -l <"$scratch/install_manifest.txt") files; the extension started the installed application and it made the document"
