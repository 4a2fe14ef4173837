#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Metadata the system keeps about files. There is no metadata index here: an application's last
// use is its executable's access time (a bundle's, or the program file given) when that is later
// than its modification time (a launch reads it; writing does not count). Tests install their own
// look-up.
namespace Metadata {

std::optional<QDateTime> lastUsedDate(const QString &path);

using LastUsedLookup = std::function<std::optional<QDateTime>(const QString &path)>;
void setLastUsedLookup(LastUsedLookup lookup); // an empty look-up restores the default

} // namespace Metadata
