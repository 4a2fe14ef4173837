#pragma once

#include <QString>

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

} // namespace ContentTypes
