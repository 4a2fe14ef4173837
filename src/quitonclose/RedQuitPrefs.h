#pragma once

#include "platform/SettingKey.h"
#include "quitonclose/RedQuitPolicy.h"

// The quit-on-close module's settings, each read and written only through its row.
namespace RedQuitPrefs {
// The applications never quit; only the texts of a stored list count.
inline const SettingKey<QStringList> exceptions{
    QStringLiteral("redQuitExceptions"), {}, +[](const QVariant &stored, const QStringList &) {
        QStringList texts;
        if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
            for (const QVariant &entry : stored.toList())
                if (entry.typeId() == QMetaType::QString)
                    texts.append(entry.toString());
        return texts;
    }};
inline const SettingKey<RedQuitTrigger> trigger{
    QStringLiteral("redQuitTrigger"), RedQuitTriggers::fromStored({}),
    +[](const QVariant &stored, const RedQuitTrigger &fallback) {
        return stored.typeId() == QMetaType::QString ? RedQuitTriggers::fromStored(stored.toString()) : fallback;
    },
    +[](const RedQuitTrigger &trigger) { return QVariant(RedQuitTriggers::rawValue(trigger)); }};
} // namespace RedQuitPrefs
