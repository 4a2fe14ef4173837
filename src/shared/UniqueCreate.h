#pragma once

#include "platform/FileSystem.h"

#include <functional>
#include <optional>

// Creates an item under the first free name of a folder. `create` must create exclusively
// (O_EXCL, mkdir): when another process takes the chosen name first, the name is chosen again, so
// an item that appears meanwhile is never replaced.
namespace UniqueCreate {

struct Outcome
{
    QString path;                        // the item created, or the last name tried
    std::optional<FileSystem::Error> error;
};

Outcome inFolder(const QString &folder, const QString &base, const std::optional<QString> &ext,
                 const std::function<std::optional<FileSystem::Error>(const QString &path)> &create);

} // namespace UniqueCreate
