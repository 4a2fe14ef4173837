#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Names and types of items as the shared MIME database sees them; no icons, so the programs that
// draw nothing can use them too.
namespace ContentTypes {

// A folder the system shows as one file (an application bundle, a document package), by its name.
bool isPackageName(const QString &name);
// The MIME type of an item by its name ("inode/directory" for a folder); nullopt for the
// database's fallback type.
std::optional<QString> contentTypeForName(const QString &name, bool isDirectory);
// The Turkish comment of a MIME type from the shared MIME database, else its own comment.
QString localizedTypeDescription(const QString &type);
// The file-name patterns of a MIME type (an alias stands for its type) as the database's file of
// that type lists them, in its order: what QMimeType::globPatterns gives, without reading the
// type's comments in every language. None for a type the database does not know.
QStringList globPatterns(const QString &type);

} // namespace ContentTypes
