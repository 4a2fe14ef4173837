#include "shared/UniqueCreate.h"

#include "shared/FileNaming.h"

#include <cerrno>

namespace UniqueCreate {

Outcome inFolder(const QString &folder, const QString &base, const std::optional<QString> &ext,
                 const std::function<std::optional<FileSystem::Error>(const QString &)> &create)
{
    const auto inside = [&folder](const QString &name) -> QString { return folder + QLatin1Char('/') + name; };
    Outcome outcome;
    // A few rounds are plenty: each lost race means another process just made an item here.
    for (int round = 0; round < 16; ++round) {
        const QString name = FileNaming::uniqueName(base, ext, [&](const QString &n) { return FileSystem::exists(inside(n)); });
        const QString path = inside(name);
        outcome = {path, create(path)};
        if (!outcome.error || outcome.error->code != EEXIST)
            return outcome;
        // Every candidate is taken: the last one cannot be created either.
        if (name == FileNaming::candidate(base, ext, FileNaming::maxCounter))
            return outcome;
    }
    return outcome;
}

} // namespace UniqueCreate
