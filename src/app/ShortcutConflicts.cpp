#include "app/ShortcutConflicts.h"

#include <algorithm>

namespace ShortcutConflicts {

const QList<SystemShortcut> &systemShortcuts()
{
    static const QList<SystemShortcut> table = {
        {{49, 256}, QStringLiteral("Spotlight")},
        {{48, 256}, QStringLiteral("Uygulama değiştirici")},
        {{126, 4096}, QStringLiteral("Mission Control")},
        {{125, 4096}, QStringLiteral("Uygulama pencereleri")},
        {{123, 4096}, QStringLiteral("Sol masaüstü")},
        {{124, 4096}, QStringLiteral("Sağ masaüstü")},
        {{20, 768}, QStringLiteral("Ekran görüntüsü")},
        {{21, 768}, QStringLiteral("Ekran görüntüsü (seçim)")},
        {{23, 768}, QStringLiteral("Ekran görüntüsü araçları")},
        {{12, 4352}, QStringLiteral("Ekranı kilitle")},
        {{53, 2304}, QStringLiteral("Çıkmaya zorla")},
        {{3, 4352}, QStringLiteral("Tam ekran")},
    };
    return table;
}

std::optional<QString> systemName(const Shortcut &shortcut)
{
    for (const auto &entry : systemShortcuts()) {
        if (entry.shortcut == shortcut)
            return entry.name;
    }
    return std::nullopt;
}

void sortByScalars(QStringList &texts)
{
    std::sort(texts.begin(), texts.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
}

QStringList conflicts(const QString &id, const Shortcut &shortcut, const QMap<QString, Shortcut> &active,
                      const QMap<QString, QString> &labels)
{
    QStringList texts;
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        if (it.key() == id || it.value() != shortcut)
            continue;
        texts << labels.value(it.key(), it.key());
    }
    if (const auto name = systemName(shortcut))
        texts << QStringLiteral("macOS: ") + *name;
    sortByScalars(texts);
    return texts;
}

} // namespace ShortcutConflicts
