#include "app/RemovedModules.h"

namespace RemovedModules {

const QSet<QString> &ids()
{
    static const QSet<QString> removed = {QStringLiteral("clip"), QStringLiteral("quicknote")};
    return removed;
}

bool isRemoved(const QString &shortcutID)
{
    return ids().contains(shortcutID.section(u'.', 0, 0));
}

} // namespace RemovedModules
