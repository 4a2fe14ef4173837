#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config qt6-base-dev libgl1-mesa-dev
          libsqlite3-dev libplist-dev libicu-dev libblkid-dev libgtest-dev libgmock-dev libbenchmark-dev
          bash zsh adwaita-icon-theme sqlite3 qt6-translations-l10n
          # The X11 session: xcb and its extensions, XKB; a display, a window manager and
          # independent judges for the X11 tests; a private D-Bus session for the tests.
          libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-composite0-dev libxcb-render0-dev libxcb-res0-dev
          libxcb-xinput-dev libxcb-xkb-dev libxcb-xtest0-dev libxcb-shape0-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-dev
          xvfb xauth openbox icewm fluxbox wmctrl xdotool x11-utils x11-xkb-utils libxkbcommon-tools dbus dbus-x11
          # A real program with a transient dialog (wish) for the switcher's test.
          tk
          # A system tray (XEmbed) for the tray icon's test.
          trayer
          # Judges of the file engine: extended attributes, real volumes (a FAT image through FUSE),
          # the system calls of a copy.
          attr e2fsprogs mount coreutils dosfstools fusefat fuse strace
          # The executable's library list (readelf).
          binutils
          # Judges of an install: the desktop entry, the AppStream metainfo and the icons.
          desktop-file-utils appstream pngcheck librsvg2-bin
          # Judge of the file managers' action files: an XML parser for Thunar's uca.xml.
          libxml2-utils
          # The file managers' GSettings keys, on the keyfile backend with the tests' own schemas.
          libglib2.0-bin
          # Judge of the session's environment.d file: systemd's own generator.
          systemd
          # What the application runs: ejecting volumes, and removals that need administrator rights.
          udisks2 pkexec
          # Common desktop programs the application looks for (file managers, a window manager's
          # settings program, terminals). No test may see them: each sees only what its fixture
          # made, and one that reads the host fails here.
          pcmanfm-qt caja thunar obconf xterm lxterminal qterminal foot rxvt-unicode)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Kuruluyor: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
