#pragma once

#include <QString>
#include <QStringList>

// Where the external programs live. Defaults are the system paths the program is written for;
// tests point entries at fake tool scripts.
namespace ToolPaths {

// Known names: "launchctl", "pluginkit", "tccutil", "java_home", "xcode-select", "osascript",
// "brew", "brew-local", "brew-linux", "open", "udisksctl", "umount", "pkexec", "zsh", "xcrun", "xcodebuild",
// "ssh-add", "git", "systemctl", "apt-get", "apt-cache", "flatpak", "xkbcomp", and the session
// settings "lxqt-config-session", "xfce4-session-settings", "mate-session-properties",
// "gnome-session-properties", the file managers' settings "gsettings" and "xfconf-query", and
// "caja-actions-config-tool". An unknown name yields "".
QString path(const QString &tool);
void set(const QString &tool, const QString &path);
void reset();

// "--tool-path NAME=PATH", repeatable: points a known entry at an absolute path. Anything else
// (an unknown name, a relative path, a missing value) is ignored with one line on `errors`.
// Returns the names that were set.
QStringList applyLaunchArguments(const QStringList &arguments, QStringList *errors);
// The same over the process's launch arguments, the ignored ones written to standard error.
void applyLaunchArguments();

} // namespace ToolPaths
