#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config qt6-base-dev libgl1-mesa-dev
          libsqlite3-dev libplist-dev libicu-dev libblkid-dev libgtest-dev libgmock-dev libbenchmark-dev
          bash zsh adwaita-icon-theme sqlite3 qt6-translations-l10n
          # Qt's SVG image and icon engine plugins: icons that exist only as SVG (hicolor's scalable).
          libqt6svg6
          # The X11 session: xcb and its extensions, XKB; a display, a window manager and
          # independent judges for the X11 tests; a private D-Bus session for the tests.
          libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-composite0-dev libxcb-render0-dev libxcb-res0-dev
          libxcb-xfixes0-dev
          libxcb-xinput-dev libxcb-xkb-dev libxcb-xtest0-dev libxcb-shape0-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-dev
          xvfb xauth openbox icewm fluxbox wmctrl xdotool xinput x11-utils x11-xkb-utils libxkbcommon-tools dbus dbus-x11
          # libX11's input method and its locale Compose tables: xterm (below) types the keyboard
          # layouts' dead keys through them in their test.
          libx11-data
          # A real program with a transient dialog (wish) for the switcher's test.
          tk
          # A compositing manager that comes and goes under the switcher's panel in its test.
          xcompmgr
          # A system tray (XEmbed) for the tray icon's test.
          trayer
          # Judges of the file engine: extended attributes, real volumes (FAT, exFAT and NTFS images
          # through their FUSE drivers; ntfs-3g's programs below), the system calls of a copy.
          attr e2fsprogs mount coreutils dosfstools fusefat fuse strace exfat-fuse exfatprogs libntfs-3g89
          # The executable's library list (readelf).
          binutils
          # Judges of an install: the desktop entry, the AppStream metainfo and the icons.
          desktop-file-utils appstream pngcheck librsvg2-bin
          # Judge of the file managers' action files: an XML parser for Thunar's uca.xml.
          libxml2-utils
          # Judge of where a standard folder is when the user's folder settings leave it out.
          xdg-user-dirs
          # The file managers' GSettings keys, on the keyfile backend with the tests' own schemas;
          # dconf's backend and its database compiler, for the same keys read from dconf's files.
          libglib2.0-bin dconf-gsettings-backend dconf-cli
          # Judge of the session's environment.d file: systemd's own generator.
          systemd
          # What the desktop's permission store needs to run (the store itself: below).
          libjson-glib-1.0-0
          # What the application runs: ejecting volumes, and removals that need administrator rights.
          udisks2 pkexec
          # Common desktop programs the application looks for (file managers, a window manager's
          # settings program, terminals). No test may see them: each sees only what its fixture
          # made, and one that reads the host fails here.
          pcmanfm-qt caja thunar obconf xterm lxterminal qterminal foot rxvt-unicode)
source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"
install_missing "${packages[@]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# The desktop's permission store (xdg-permission-store), which the permissions page reads and the
# tests start on a private bus. Its package needs fuse3, which Debian 12 cannot install beside the
# fuse that fusefat needs, so only the store's program is taken from the package.
tools=/usr/local/libexec/tessaran-tests
if [ ! -x /usr/libexec/xdg-permission-store ] && [ ! -x "$tools/xdg-permission-store" ]; then
  echo "Kuruluyor: xdg-permission-store ($tools)"
  unpacked=$(mktemp -d)
  (cd "$unpacked" && apt-get download -qq -o APT::Sandbox::User=root xdg-desktop-portal && dpkg-deb -x xdg-desktop-portal_*.deb root)
  $SUDO install -D -m 0755 "$unpacked/root/usr/libexec/xdg-permission-store" "$tools/xdg-permission-store"
  rm -rf "$unpacked"
fi

# NTFS through ntfs-3g for the volume tests: its package needs fuse3 as well, which cannot be
# installed beside fusefat's fuse, so only its driver and mkntfs are taken (they use their own
# FUSE code and libntfs-3g89 from above; as root they need no fusermount3).
if [ ! -x /bin/ntfs-3g ] && { [ ! -x "$tools/ntfs-3g" ] || [ ! -x "$tools/mkntfs" ]; }; then
  echo "Kuruluyor: ntfs-3g ($tools)"
  unpacked=$(mktemp -d)
  (cd "$unpacked" && apt-get download -qq -o APT::Sandbox::User=root ntfs-3g && dpkg-deb -x ntfs-3g_*.deb root)
  $SUDO install -D -m 0755 "$unpacked/root/bin/ntfs-3g" "$tools/ntfs-3g"
  $SUDO install -D -m 0755 "$unpacked/root/sbin/mkntfs" "$tools/mkntfs"
  rm -rf "$unpacked"
fi
