#pragma once

#include "platform/SettingKey.h"
#include "switcher/AltTabOptions.h"

// The window switcher's settings, each read and written only through its row.
namespace AltTabPrefs {
// Only stored bytes are decoded; a document that does not decode keeps its bytes until the next
// write.
inline const SettingKey<AltTabOptions> options{
    QStringLiteral("altTabOptions"), AltTabOptions{},
    +[](const QVariant &stored, const AltTabOptions &fallback) {
        return stored.typeId() == QMetaType::QByteArray ? AltTabOptions::decode(stored.toByteArray()) : fallback;
    },
    +[](const AltTabOptions &options) { return QVariant(options.toJson()); }};
} // namespace AltTabPrefs
