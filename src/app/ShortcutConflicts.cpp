#include "app/ShortcutConflicts.h"

#include <algorithm>

namespace ShortcutConflicts {

void sortByScalars(QStringList &texts)
{
    std::sort(texts.begin(), texts.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
}

QStringList conflicts(const QString &id, const Shortcut &shortcut, const QMap<QString, Shortcut> &active,
                      const QMap<QString, QString> &labels, const std::optional<QString> &desktopHolder)
{
    QStringList texts;
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        if (it.key() == id || it.value() != shortcut)
            continue;
        texts << labels.value(it.key(), it.key());
    }
    if (desktopHolder)
        texts << *desktopHolder;
    sortByScalars(texts);
    return texts;
}

} // namespace ShortcutConflicts
