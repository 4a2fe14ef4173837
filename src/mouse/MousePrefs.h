#pragma once

#include "mouse/MouseSettings.h"
#include "platform/SettingKey.h"

// The mouse module's settings, each read and written only through its row.
namespace MousePrefs {
// Every device's and kind's settings as one JSON document; one that does not decode reads as none.
inline const SettingKey<MouseSettingsBook> book{
    QStringLiteral("mouseSettings"), MouseSettingsBook{},
    +[](const QVariant &stored, const MouseSettingsBook &fallback) {
        return MouseSettingsBook::fromJson(stored.toByteArray()).value_or(fallback);
    },
    // A book that cannot be encoded is not written: the change stays in memory only.
    +[](const MouseSettingsBook &book) { return book.toJson() ? QVariant(*book.toJson()) : QVariant(); }};
} // namespace MousePrefs
