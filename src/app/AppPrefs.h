#pragma once

#include "platform/SettingKey.h"

#include <QList>
#include <QMap>
#include <QVariantMap>

// The application's own settings (not a module's), each read and written only through its row.
namespace AppPrefs {
// [key code, modifier mask] per changed shortcut id, [] for one the user removed.
using ShortcutMap = QMap<QString, QList<quint32>>;

// A dictionary of Booleans; one value of another kind voids the whole dictionary.
QVariantMap switchesFromStored(const QVariant &stored, const QVariantMap &fallback);
// A dictionary of lists of unsigned 32-bit whole numbers; anything else voids it all.
ShortcutMap shortcutsFromStored(const QVariant &stored, const ShortcutMap &fallback);
QVariant shortcutsToStored(const ShortcutMap &map);

// The modules' on/off switches by module id; a module not in it has its default.
inline const SettingKey<QVariantMap> enabledModules{QStringLiteral("enabledModules"), {}, &switchesFromStored};
// The user's changes to the global shortcuts.
inline const SettingKey<ShortcutMap> customShortcuts{QStringLiteral("customShortcuts"), {}, &shortcutsFromStored,
                                                     &shortcutsToStored};
} // namespace AppPrefs
