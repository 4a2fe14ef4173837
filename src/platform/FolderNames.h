#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

// Listings by a name's ending, in place of the name filters ("*.desktop") of QDir and
// QDirIterator: a filter becomes a regular expression that every listing compiles anew, to
// machine code at its first match, which costs more than reading a small folder. An ending is
// matched in any case, as those filters match.
namespace FolderNames {

// The names of a folder's entries that end so, with QDir::entryList's filters and order.
QStringList endingWith(const QDir &folder, QLatin1StringView ending, QDir::Filters filters,
                       QDir::SortFlags sort);

// Every file under the folder, its subfolders' too, whose name ends so, by path, in the order the
// folders give them, until `visit` returns false.
void forEachFile(const QString &folder, QLatin1StringView ending, QDir::Filters filters,
                 const std::function<bool(const QString &path)> &visit);

} // namespace FolderNames
