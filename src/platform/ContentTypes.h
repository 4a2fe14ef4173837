#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Names and types of items as the shared MIME database sees them; no icons, so the programs that
// draw nothing can use them too.
namespace ContentTypes {

// The MIME type of an item by its name ("inode/directory" for a folder); nullopt for the
// database's fallback type.
std::optional<QString> contentTypeForName(const QString &name, bool isDirectory);
// The MIME type of an item on disk by its content and name, as the desktop's file managers type
// it: "inode/directory" for a folder, a regular file by its first bytes and its name (read without
// waiting), anything else by its name alone.
QString contentTypeOfFile(const QString &path);
// The Turkish comment of a MIME type from the shared MIME database (the user's folder first);
// empty when it has none.
QString localizedTypeDescription(const QString &type);
// The file-name patterns of a MIME type (an alias stands for its type) as the database's file of
// that type lists them, in its order: what QMimeType::globPatterns gives for the type that
// QMimeDatabase::mimeTypeForName names, without reading the type's comments in every language. A
// name that the aliases file maps to another type is that type's alias, even where a package also
// gave it a file of its own. None for a type the database does not know.
QStringList globPatterns(const QString &type);

// The database's files as read by the above, which the user's folder can hold too:
// A type's own file (as update-mime-database writes it): each <glob pattern="…"/> in its order,
// the main pattern (the first with a leading wildcard) first, as Qt has them.
QStringList patternsOfTypeFile(const QByteArray &xml);
// The type an "aliases" file ("alias type" lines) names for `alias`; nullopt when none.
std::optional<QString> aliasedType(const QByteArray &aliases, const QString &alias);
// The patterns of a "globs2" file ("weight:type:pattern[:flags]" lines) that can match a name
// without a dot, as written.
QStringList dotlessPatterns(const QByteArray &globs2);

} // namespace ContentTypes
