#pragma once

#include "shared/NewFileCatalog.h"

#include <functional>

// A catalog row with what detection found for it on this Mac.
struct DetectedType
{
    NewFileType type;
    std::optional<QString> app; // name of the first installed editor
    bool available = false;      // no editors needed, or one is installed

    bool operator==(const DetectedType &) const = default;
};

namespace NewFileDetection {
// One result per type, in input order. The predicate is asked at most once per bundle identifier.
QList<DetectedType> detect(const QList<NewFileType> &types, const std::function<bool(const QString &bundleID)> &isInstalled);
} // namespace NewFileDetection
