#pragma once

#include "permissions/TCCEntry.h"

#include <QString>
#include <QStringList>
#include <optional>

// Command lines that reset privacy decisions with tccutil. The program path comes first; nothing
// here runs them.
namespace TCCCommands {

// tccutil reset <service> <client>; none for path clients, services outside tccutil's reach and
// clients that are not plain bundle identifiers.
std::optional<QStringList> resetArguments(const TCCEntry &entry);
// tccutil reset All <bundleID>
std::optional<QStringList> resetAllArguments(const QString &bundleID);
// 1 to 255 ASCII letters, digits, ".", "-" or "_", not starting with "-".
bool isValidBundleID(const QString &text);
// The program's name ("tccutil", "flatpak") and the remaining arguments shell-quoted, joined by blanks.
QString displayText(const QStringList &argv);

} // namespace TCCCommands
