#include "app/ShortcutConflicts.h"

#include <algorithm>

namespace {

constexpr quint32 kCmd = ModifierMask::command;
constexpr quint32 kCtrl = ModifierMask::control;
constexpr quint32 kShiftCmd = ModifierMask::shift | ModifierMask::command;
constexpr quint32 kCtrlCmd = ModifierMask::control | ModifierMask::command;
constexpr quint32 kOptCmd = ModifierMask::option | ModifierMask::command;

} // namespace

namespace ShortcutConflicts {

const QList<SystemShortcut> &systemShortcuts()
{
    static const QList<SystemShortcut> table = {
        {{KeyCode::space, kCmd}, QStringLiteral("Arama")},
        {{KeyCode::tab, kCmd}, QStringLiteral("Uygulama değiştirici")},
        {{KeyCode::up, kCtrl}, QStringLiteral("Pencere genel görünümü")},
        {{KeyCode::down, kCtrl}, QStringLiteral("Uygulama pencereleri")},
        {{KeyCode::left, kCtrl}, QStringLiteral("Sol masaüstü")},
        {{KeyCode::right, kCtrl}, QStringLiteral("Sağ masaüstü")},
        {{KeyCode::digit3, kShiftCmd}, QStringLiteral("Ekran görüntüsü")},
        {{KeyCode::digit4, kShiftCmd}, QStringLiteral("Ekran görüntüsü (seçim)")},
        {{KeyCode::digit5, kShiftCmd}, QStringLiteral("Ekran görüntüsü araçları")},
        {{KeyCode::q, kCtrlCmd}, QStringLiteral("Ekranı kilitle")},
        {{KeyCode::escape, kOptCmd}, QStringLiteral("Çıkmaya zorla")},
        {{KeyCode::f, kCtrlCmd}, QStringLiteral("Tam ekran")},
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
        texts << QStringLiteral("Sistem: ") + *name;
    sortByScalars(texts);
    return texts;
}

} // namespace ShortcutConflicts
