#pragma once

#include <QString>

// Where the external programs live. Defaults are the system paths the program is written for;
// tests point entries at fake tool scripts.
namespace ToolPaths {

// Known names: "launchctl", "pluginkit", "tccutil", "java_home", "xcode-select", "osascript",
// "brew", "open", "udisksctl", "umount", "pkexec", "zsh". An unknown name yields "".
QString path(const QString &tool);
void set(const QString &tool, const QString &path);
void reset();

} // namespace ToolPaths
