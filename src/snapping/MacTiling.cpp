#include "snapping/MacTiling.h"

#include "platform/Defaults.h"
#include "platform/SystemVersion.h"

namespace MacTiling {

bool isOn()
{
    std::optional<QVariant> value;
    // The window manager's domain, not one of ours.
    if (const auto stored = Defaults(domain, Defaults::otherProgramsFolder()).persistentDomain(domain)) {
        if (stored->contains(key))
            value = stored->value(key);
    }
    return isOn(value, SystemVersion::major());
}

bool isOn(const std::optional<QVariant> &value, int osMajor)
{
    if (osMajor < 15)
        return false;
    if (!value || !value->isValid())
        return true;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value->toDouble() != 0;
    case QMetaType::QString: {
        const QString lower = value->toString().toLower();
        return !(lower.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false") ||
                 lower == QLatin1String("no"));
    }
    default:
        return true;
    }
}

} // namespace MacTiling
