#pragma once

#include "files/engine/FileItem.h"

#include <QIcon>
#include <QString>

class Workspace;

// One shared icon per look (every folder, every file of a content type); own icons only for
// packages, aliases, links and untyped files. Icons come from the given Workspace.
namespace IconCache {

inline constexpr int countLimit = 2000;

QString key(const FileItem &item);
QIcon icon(const FileItem &item, const Workspace &workspace);
// Empties the cache (tests install another workspace).
void reset();

} // namespace IconCache
