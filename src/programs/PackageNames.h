#pragma once

#include <QString>

// The grammars of the names the package managers take. A name read from a desktop entry's file
// name or from dpkg's database reaches a command only when it fits, so that nothing the user's
// programs can place ("--all.desktop") is ever read by the tool as an option.
namespace PackageNames {

// A Flatpak application id as flatpak itself accepts it: ASCII letters, digits, "_" and "-", at
// least three dot-separated segments, none empty or starting with a digit, "-" only in the
// last one, at most 255 characters.
bool isFlatpakID(const QString &id);
// A Debian package name: lowercase letters, digits, "+", "-" and ".", at least two characters,
// starting with a letter or digit; optionally ":" and an architecture ("libx:amd64").
bool isDebianPackage(const QString &name);
// The name as one line for a message: control characters shown as U+FFFD.
QString shown(const QString &name);

} // namespace PackageNames
