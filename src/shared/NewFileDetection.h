#pragma once

#include "shared/NewFileCatalog.h"

#include <functional>

// A catalog row with what detection found for it on this machine.
struct DetectedType
{
    NewFileType type;
    std::optional<QString> app; // name of the first installed editor
    bool available = false;      // no editors needed, or one is installed

    bool operator==(const DetectedType &) const = default;
};

namespace NewFileDetection {
// The name of an installed application that opens files of this extension and group; nullopt for
// none.
using Opener = std::function<std::optional<QString>(const QString &ext, NewFileGroup group)>;
// One result per type, in input order. The predicate is asked at most once per identifier (an
// editor's desktop file IDs, then its bundle identifier). An office or code type none of whose
// editors is installed is still available when `opener` names an application that opens its
// files. A type whose file only its own application can make (the iWork group) is left out when
// that application is not installed: nothing here could make it.
QList<DetectedType> detect(const QList<NewFileType> &types, const std::function<bool(const QString &id)> &isInstalled,
                           const Opener &opener = {});
} // namespace NewFileDetection
