#include "app/AppPrefs.h"

#include <cmath>
#include <optional>

namespace {

// A property-list number that is a whole value in the unsigned 32-bit range.
std::optional<quint32> scUInt32(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < 0 || n > 0xFFFFFFFFLL)
            return std::nullopt;
        return quint32(n);
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < 0 || d > 4294967295.0 || d != std::floor(d))
            return std::nullopt;
        return quint32(d);
    }
    default:
        return std::nullopt;
    }
}

// The stored map, or nullopt when any value is not a list of such numbers.
std::optional<AppPrefs::ShortcutMap> scDecode(const QVariant &stored)
{
    if (stored.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    AppPrefs::ShortcutMap map;
    const QVariantMap dict = stored.toMap();
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        if (it.value().metaType().id() != QMetaType::QVariantList)
            return std::nullopt;
        QList<quint32> numbers;
        for (const QVariant &element : it.value().toList()) {
            const auto n = scUInt32(element);
            if (!n)
                return std::nullopt;
            numbers << *n;
        }
        map.insert(it.key(), numbers);
    }
    return map;
}

QVariantMap scEncode(const AppPrefs::ShortcutMap &map)
{
    QVariantMap dict;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariantList numbers;
        for (quint32 n : it.value())
            numbers << QVariant(qlonglong(n));
        dict.insert(it.key(), numbers);
    }
    return dict;
}

} // namespace

namespace AppPrefs {

QVariantMap switchesFromStored(const QVariant &stored, const QVariantMap &fallback)
{
    if (stored.metaType().id() != QMetaType::QVariantMap)
        return fallback;
    const QVariantMap switches = stored.toMap();
    for (const QVariant &value : switches)
        if (value.metaType().id() != QMetaType::Bool)
            return fallback;
    return switches;
}

ShortcutMap shortcutsFromStored(const QVariant &stored, const ShortcutMap &fallback)
{
    return scDecode(stored).value_or(fallback);
}

QVariant shortcutsToStored(const ShortcutMap &map)
{
    return scEncode(map);
}

} // namespace AppPrefs
