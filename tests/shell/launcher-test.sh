#!/usr/bin/env bash
# The executable loads neither Qt nor the C++ library: a move on one volume and a copy of plain
# files run on it alone, every other run loads the core program (Qt Core, and none of Qt Gui, Qt Widgets, Qt DBus, xcb,
# fontconfig or GL). Without its windowed library the core says why and exits 1, with the library
# a windowed flag runs through it, and a core print runs without it. The X11 library that the
# window prints load brings xcb but none of the window libraries either.
#   launcher-test.sh <build folder>
set -euo pipefail
build="$1"
exe="$build/Tessaran.app/Contents/MacOS/Tessaran"
corelib="$build/Tessaran.app/Contents/Frameworks/libTessaranCore.so"
fail() { echo "FAIL: $*" >&2; exit 1; }
neededOf() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

needed=$(neededOf "$exe")
[ -n "$needed" ] || fail "no NEEDED entries read from $exe"
if bad=$(grep -E '^lib(Qt6|stdc\+\+|icu)' <<<"$needed"); then
  fail "the executable loads Qt or the C++ library: $(tr '\n' ' ' <<<"$bad")"
fi
coreneeded=$(neededOf "$corelib")
grep -q '^libQt6Core\.so' <<<"$coreneeded" || fail "Qt Core is not in the core program's NEEDED list: $coreneeded"
if bad=$(grep -E '^lib(Qt6Gui|Qt6Widgets|Qt6DBus|Qt6OpenGL|xcb|X11|xkbcommon|fontconfig|freetype|GL|EGL|OpenGL)' <<<"$coreneeded"); then
  fail "the core program loads window libraries: $(tr '\n' ' ' <<<"$bad")"
fi
# Nor libplist: the core only reads property lists, with the project's own reader.
! grep -q '^libplist' <<<"$coreneeded" || fail "the core program loads libplist, which only writing needs"
# Nor libsqlite3: the privacy databases' reader loads it when it reads one.
! grep -q '^libsqlite3' <<<"$coreneeded" || fail "the core program loads libsqlite3 at every start"

x11lib="$build/Tessaran.app/Contents/Frameworks/libTessaranX11.so"
x11needed=$(neededOf "$x11lib")
grep -q '^libxcb\.so' <<<"$x11needed" || fail "xcb is not in the X11 library's NEEDED list: $x11needed"
if bad=$(grep -E '^lib(Qt6Gui|Qt6Widgets|Qt6DBus|Qt6OpenGL|fontconfig|freetype|GL|EGL|OpenGL)' <<<"$x11needed"); then
  fail "the X11 library loads window libraries: $(tr '\n' ' ' <<<"$bad")"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME" "$scratch/tree/a"
touch "$scratch/tree/a/bir.txt" "$scratch/tree/iki.log"
unset DISPLAY WAYLAND_DISPLAY

# The executable alone: a move on one volume is renamed without loading Qt or the C++ library
# (the loader's own list of what it loaded), and only that; anything else needs the core program.
mkdir -p "$scratch/Copy.app/Contents/MacOS" "$scratch/alone/a" "$scratch/alone/to"
cp "$exe" "$scratch/Copy.app/Contents/MacOS/Tessaran"
touch "$scratch/alone/a/bir.txt" "$scratch/alone/iki.txt"
LD_DEBUG=libs "$scratch/Copy.app/Contents/MacOS/Tessaran" --files-transfer move "$scratch/alone/to" "$scratch/alone/a" \
  "$scratch/alone/iki.txt" >"$scratch/out" 2>"$scratch/err" || fail "a plain move on the executable alone: $(grep -v '^ *[0-9]*:' "$scratch/err")"
grep -Eq '^files-transfer move items=2/2 bytes=0/0 errors=0 cancelled=0 seconds=[0-9]+[.,][0-9]{3}$' "$scratch/out" \
  || fail "plain move summary: $(cat "$scratch/out")"
[ -f "$scratch/alone/to/a/bir.txt" ] && [ -f "$scratch/alone/to/iki.txt" ] && [ ! -e "$scratch/alone/a" ] \
  || fail "the plain move did not move both items"
grep -q 'calling init: .*/libc\.so' "$scratch/err" || fail "LD_DEBUG=libs shows no loading: $(head -c 300 "$scratch/err")"
# A sanitizer's runtime brings the C++ library itself.
notloaded='Qt6|stdc\+\+|icu|TessaranCore'
grep -qE '^lib(asan|ubsan)' <<<"$needed" && notloaded='Qt6|icu|TessaranCore'
if bad=$(grep -E "calling init: .*/lib($notloaded)" "$scratch/err"); then
  fail "a plain move loaded: $bad"
fi
# A copy of plain files the same way: the executable alone copies them.
printf 'üç' >"$scratch/alone/uc.txt"
LD_DEBUG=libs "$scratch/Copy.app/Contents/MacOS/Tessaran" --files-transfer copy "$scratch/alone/to" "$scratch/alone/uc.txt" \
  >"$scratch/out" 2>"$scratch/err" || fail "a plain copy on the executable alone: $(grep -v '^ *[0-9]*:' "$scratch/err")"
grep -Eq '^files-transfer copy items=1/1 bytes=4/4 errors=0 cancelled=0 seconds=[0-9]+[.,][0-9]{3}$' "$scratch/out" \
  || fail "plain copy summary: $(cat "$scratch/out")"
cmp -s "$scratch/alone/uc.txt" "$scratch/alone/to/uc.txt" || fail "the plain copy differs from its source"
if bad=$(grep -E "calling init: .*/lib($notloaded)" "$scratch/err"); then
  fail "a plain copy loaded: $bad"
fi
touch "$scratch/alone/a2"
status=0
"$scratch/Copy.app/Contents/MacOS/Tessaran" --files-transfer move "$scratch/alone/to" "$scratch/alone/a2" "$scratch/alone/a2" \
  >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && grep -q 'Tessaran: çekirdek program yüklenemedi .*libTessaranCore.so' "$scratch/err" \
  || fail "a move for the job without the core program: exit $status, $(cat "$scratch/err")"
[ -f "$scratch/alone/a2" ] || fail "a move for the job touched its sources before the core program loaded"

# A copy of the bundle without its windowed library.
mkdir -p "$scratch/Copy.app/Contents/Frameworks"
cp "$corelib" "$scratch/Copy.app/Contents/Frameworks/"
status=0
QT_QPA_PLATFORM=offscreen "$scratch/Copy.app/Contents/MacOS/Tessaran" --select doctor >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "a missing windowed library exited $status, not 1"
grep -q 'Tessaran: pencereli program yüklenemedi' "$scratch/err" || fail "no error text: $(cat "$scratch/err")"
grep -q 'libTessaranWindows.so' "$scratch/err" || fail "the error does not name the library: $(cat "$scratch/err")"
# Found beside the executable, never in the working folder.
mkdir -p "$scratch/Frameworks" "$scratch/bin"
cp "$build/Tessaran.app/Contents/Frameworks/libTessaranWindows.so" "$scratch/Frameworks/"
status=0
(cd "$scratch/bin" && QT_QPA_PLATFORM=offscreen ../Copy.app/Contents/MacOS/Tessaran --select doctor >/dev/null 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the library was looked for elsewhere than beside the executable (exit $status)"

# The core print needs no windowed library.
"$scratch/Copy.app/Contents/MacOS/Tessaran" --files-search-print "$scratch/tree" '*.txt' >"$scratch/out" 2>"$scratch/err" \
  || fail "the search print failed without the windowed library: $(cat "$scratch/err")"
[ "$(cat "$scratch/out")" = "$(printf 'a/bir.txt\nderin arama: 1 sonuç')" ] || fail "search print: $(cat "$scratch/out")"

# The environment, SDK and system-check prints need no windowed library either.
copy="$scratch/Copy.app/Contents/MacOS/Tessaran"
printf '#!/bin/sh\nprintf "HOME=/h\\nMANAGED=1\\n"\n' >"$scratch/systemctl"
chmod +x "$scratch/systemctl"
"$copy" --tool-path "systemctl=$scratch/systemctl" --env-print apps >"$scratch/out" 2>"$scratch/err" \
  || fail "--env-print apps without the windowed library: $(cat "$scratch/err")"
[ "$(cat "$scratch/out")" = "$(printf 'HOME=/h\nMANAGED=1')" ] || fail "--env-print apps: $(cat "$scratch/out")"
status=0
"$copy" --env-print launchd >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] && grep -q 'geçersiz değer: --env-print launchd' "$scratch/err" \
  || fail "--env-print launchd: exit $status, $(cat "$scratch/err")"
fixture="$scratch/envhome"
mkdir -p "$fixture/.nvm/versions/node/v20.11.0/bin" "$scratch/sdk"
printf '#!/bin/sh\necho v20.11.0\n' >"$fixture/.nvm/versions/node/v20.11.0/bin/node"
chmod +x "$fixture/.nvm/versions/node/v20.11.0/bin/node"
for name in .zshrc .bash_profile .profile; do
  echo 'export PATH="$HOME/.nvm/versions/node/v20.11.0/bin:$PATH"' >"$fixture/$name"
done
"$copy" --env-home "$fixture" --sdk-selftest "$scratch/sdk" >"$scratch/out" 2>"$scratch/err" \
  || fail "--sdk-selftest without the windowed library: $(cat "$scratch/err")"
grep -qF "[sdk-selftest] etkin node: $fixture/.nvm/versions/node/v20.11.0/bin/node v20.11.0 → 20.11.0" "$scratch/out" \
  || fail "--sdk-selftest: $(cat "$scratch/out")"
"$copy" --doctor-print >"$scratch/out" 2>"$scratch/err" \
  || fail "--doctor-print without the windowed library: $(cat "$scratch/err")"
[ "$(head -n 1 "$scratch/out")" = "## Geliştirici ortam sağlığı" ] || fail "--doctor-print: $(cat "$scratch/out")"
root="$scratch/programs"
mkdir -p "$root/home/.local/share/applications" "$root/home/Programlar"
touch "$root/home/Programlar/deneme"
chmod +x "$root/home/Programlar/deneme"
printf '[Desktop Entry]\nType=Application\nName=Deneme\nExec=%s\n' "$root/home/Programlar/deneme" \
  >"$root/home/.local/share/applications/com.ornek.deneme.desktop"
"$copy" --programs-print --programs-root "$root" >"$scratch/out" 2>"$scratch/err" \
  || fail "--programs-print without the windowed library: $(cat "$scratch/err")"
[ "$(cat "$scratch/out")" = "$(printf 'Deneme\tcom.ornek.deneme\tİndirilen\t-\t-')" ] \
  || fail "--programs-print: $(cat "$scratch/out")"
# The orphan listing and the self-test of the programs store too: a leftover of a program that is
# gone, listed; then the scenario removes the test application and that leftover.
mkdir -p "$root/home/.config/com.eski.uygulama" "$root/home/.local/share/com.eski.uygulama"
echo ayar >"$root/home/.config/com.eski.uygulama/ayar"
echo veri >"$root/home/.local/share/com.eski.uygulama/veri"
"$copy" --programs-root "$root" --programs-orphans-print >"$scratch/out" 2>"$scratch/err" \
  || fail "--programs-orphans-print without the windowed library: $(cat "$scratch/err")"
# The size counts the file system's blocks.
grep -qxE 'EMİN  com\.eski\.uygulama \[Ayarlar, Uygulama verisi\] [0-9]+ KB' "$scratch/out" \
  || fail "--programs-orphans-print: $(cat "$scratch/out")"
status=0
"$copy" --programs-selftest >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$scratch/out" ] && [ "$(cat "$scratch/err")" = 'selftest yalnız --programs-root ile' ] \
  || fail "--programs-selftest without a root: exit $status, $(cat "$scratch/out") $(cat "$scratch/err")"
"$copy" --programs-root "$root" --programs-selftest >"$scratch/out" 2>"$scratch/err" \
  || fail "--programs-selftest without the windowed library: $(cat "$scratch/out") $(cat "$scratch/err")"
expected="[programs-selftest] uygulama: 1 — Deneme[İndirilen]
[programs-selftest] artık: 0 (kesin kullanıcı 0, yönetici 0)
[programs-selftest] yönetici komutu (çalıştırılmadı): sudo /bin/sh -c ''
[programs-selftest] paket kaldırma komutu (çalıştırılmadı): -
[programs-selftest] Çöp'e taşınan: 2, hata: []
[programs-selftest] uygulama hâlâ var mı: false
[programs-selftest] sahipsiz: com.eski.uygulama(emin, 2)
[programs-selftest] sahipsizden Çöp'e: 2"
[ "$(cat "$scratch/out")" = "$expected" ] || fail "--programs-selftest: $(cat "$scratch/out")"
[ -e "$root/Trash/com.ornek.deneme.desktop" ] && [ ! -e "$root/home/.config/com.eski.uygulama" ] \
  || fail "--programs-selftest moved: $(ls "$root/Trash" 2>&1)"

# And the context menu's registration: without the extension in the bundle it says so; with it,
# the actions for the file managers found (Nemo here) start the bundle's extension, and go again.
fm="$scratch/fm"
appex="$scratch/Copy.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS"
mkdir -p "$fm/home" "$fm/bin"
cp "$build/Tessaran.app/Contents/Info.plist" "$scratch/Copy.app/Contents/"
printf '#!/bin/sh\n' >"$fm/bin/nemo"
chmod +x "$fm/bin/nemo"
fmenv=(env HOME="$fm/home" XDG_CONFIG_HOME="$fm/home/.config" XDG_DATA_HOME="$fm/home/.local/share"
  XDG_DATA_DIRS="$fm/share" PATH="$fm/bin")
status=0
"${fmenv[@]}" "$copy" --contextmenu-register-print >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$scratch/err")" = 'Uzantı paketi bulunamadı (uygulama Tessaran.app içinden çalışmalı).' ] \
  || fail "--contextmenu-register-print without the extension: exit $status, $(cat "$scratch/err")"
mkdir -p "$appex"
cp "$fm/bin/nemo" "$appex/TessaranFinder"
"${fmenv[@]}" "$copy" --contextmenu-register-print >"$scratch/out" 2>"$scratch/err" \
  || fail "--contextmenu-register-print without the windowed library: $(cat "$scratch/err")"
actions="$fm/home/.local/share/nemo/actions"
[ "$(wc -l <"$scratch/out")" -gt 1 ] && ! grep -v -P "^Nemo\t\Q$actions\E/tessaran-[^/]*\.nemo_action\t1$" "$scratch/out" \
  || fail "--contextmenu-register-print: $(cat "$scratch/out")"
grep -qF "$appex/TessaranFinder" "$(head -n 1 "$scratch/out" | cut -f 2)" || fail "the action does not start the extension"
grep -q '<string>nemo</string>' "$fm/home/.config/tessaran/"*.plist || fail "the registration is not remembered"
"${fmenv[@]}" "$copy" --contextmenu-unregister >"$scratch/out" 2>"$scratch/err" \
  || fail "--contextmenu-unregister without the windowed library: $(cat "$scratch/err")"
[ -z "$(ls -A "$actions")" ] && ! grep -q '<string>nemo</string>' "$fm/home/.config/tessaran/"*.plist \
  || fail "--contextmenu-unregister left $(ls "$actions")"
# The startup items' print and self-test and the permission health print need none either; a
# test entry in an extra folder is listed, switched off and on again.
start="$scratch/startup"
mkdir -p "$start/extra" "$start/bin"
printf '#!/bin/sh\nexit 0\n' >"$start/bin/deneme"
chmod +x "$start/bin/deneme"
entry="$start/extra/com.tessaran.deneme.oturum.desktop"
printf '[Desktop Entry]\nType=Application\nName=Deneme\nExec=%s\n' "$start/bin/deneme" >"$entry"
"$copy" --startup-print --startup-extra "$start/extra" >"$scratch/out" 2>"$scratch/err" \
  || fail "--startup-print without the windowed library: $(cat "$scratch/err")"
grep -qxF "$(printf 'Oturum öğesi\tYüklü\tcom.tessaran.deneme.oturum\t%s' "$entry")" "$scratch/out" \
  || fail "--startup-print: $(cat "$scratch/out")"
"$copy" --startup-selftest --startup-extra "$start/extra" >"$scratch/out" 2>"$scratch/err" \
  || fail "--startup-selftest without the windowed library: $(cat "$scratch/err") $(cat "$scratch/out")"
grep -qxF '[startup-selftest] kapatınca: tamam — Devre dışı · “Deneme” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile geri alınır.' \
  "$scratch/out" && [ "$(tail -n 1 "$scratch/out")" = '[startup-selftest] GEÇTİ' ] \
  || fail "--startup-selftest: $(cat "$scratch/out")"
status=0
"$copy" --startup-selftest >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$scratch/out" ] && [ "$(cat "$scratch/err")" = '[startup-selftest] --startup-extra gerekli' ] \
  || fail "--startup-selftest without an extra folder: exit $status, $(cat "$scratch/out") $(cat "$scratch/err")"
"$copy" --perm-health-print "$scratch/health.txt" >"$scratch/out" 2>"$scratch/err" \
  || fail "--perm-health-print without the windowed library: $(cat "$scratch/err")"
[ "$(cat "$scratch/health.txt")" = 'erisilebilirlik=ok ekran_kaydi=ok AXIsProcessTrusted=true CGPreflightScreenCaptureAccess=true tap=true kayit_okunur=false kayit_erisilebilirlik=yok kayit_ekran=yok' ] \
  || fail "--perm-health-print: $(cat "$scratch/health.txt")"
status=0
"$copy" --perm-health-print "$entry/health.txt" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && grep -qF "Tessaran: izin tanı satırı yazılamadı ($entry/health.txt): " "$scratch/err" \
  || fail "--perm-health-print to a path that cannot be written: exit $status, $(cat "$scratch/err")"

# So does a transfer from the command line: a copy, a second copy whose name is taken (skipped by
# the preset answer), and a move on the same volume.
mkdir -p "$scratch/to" "$scratch/moved"
"$copy" --files-transfer copy "$scratch/to" "$scratch/tree/a" >"$scratch/out" 2>"$scratch/err" \
  || fail "the transfer failed without the windowed library: $(cat "$scratch/err")"
grep -Eq '^files-transfer copy items=2/2 bytes=0/0 errors=0 cancelled=0 seconds=[0-9]+\.[0-9]{3}$' "$scratch/out" \
  || fail "transfer summary: $(cat "$scratch/out")"
[ -f "$scratch/to/a/bir.txt" ] || fail "the copy is not there"
"$copy" --files-transfer copy "$scratch/to" "$scratch/tree/a" >"$scratch/out" 2>"$scratch/err" \
  || fail "a skipped conflict failed: $(cat "$scratch/err")"
grep -q '^files-transfer copy items=2/2 .* errors=0 cancelled=0 ' "$scratch/out" || fail "skip: $(cat "$scratch/out")"
"$copy" --files-transfer move "$scratch/moved" "$scratch/to/a" >"$scratch/out" 2>"$scratch/err" \
  || fail "the move failed without the windowed library: $(cat "$scratch/err")"
grep -q '^files-transfer move items=1/1 bytes=0/0 errors=0 cancelled=0 ' "$scratch/out" || fail "move: $(cat "$scratch/out")"
[ -f "$scratch/moved/a/bir.txt" ] && [ ! -e "$scratch/to/a" ] || fail "the folder was not moved"

# The desktop print runs without it too, through the X11 library: no display, so no desktop.
mkdir -p "$scratch/Copy.app/Contents/Frameworks"
cp "$x11lib" "$scratch/Copy.app/Contents/Frameworks/"
status=0
"$scratch/Copy.app/Contents/MacOS/Tessaran" --desktop-print >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$scratch/err")" = 'Gerçek masaüstü açılamadı: ekran yok (DISPLAY tanımlı değil)' ] \
  || fail "--desktop-print without the windowed library: exit $status, $(cat "$scratch/err")"

# A windowed flag goes through the library: without a display it says so.
status=0
env -u QT_QPA_PLATFORM "$exe" --select doctor >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && grep -q 'Tessaran: ekran bulunamadı' "$scratch/err" \
  || fail "a windowed flag through the library: exit $status, $(cat "$scratch/err")"
# A plain start goes to the windowed program straight away: the core program is not loaded first.
status=0
env -u QT_QPA_PLATFORM LD_DEBUG=libs "$exe" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] && grep -q 'Tessaran: ekran bulunamadı' "$scratch/err" \
  || fail "a plain start through the library: exit $status, $(grep -v '^ *[0-9]*:' "$scratch/err")"
grep -q 'calling init: .*/libTessaranWindows\.so' "$scratch/err" || fail "a plain start did not load the windowed program"
if bad=$(grep 'calling init: .*/libTessaranCore\.so' "$scratch/err"); then
  fail "a plain start loaded the core program: $bad"
fi
echo "launcher: NEEDED $(tr '\n' ' ' <<<"$needed")"
