#include "permissions/TCCServiceInfo.h"

std::optional<QString> TCCServiceInfo::shortName() const
{
    if (!id.startsWith(TCCServiceIDs::prefix))
        return std::nullopt;
    return id.mid(TCCServiceIDs::prefix.size());
}

bool TCCServiceInfo::isTCCService() const
{
    return id.startsWith(TCCServiceIDs::prefix);
}

QString TCCServiceInfo::settingsURL() const
{
    if (!anchor)
        return TCCServiceIDs::settingsBase;
    return TCCServiceIDs::settingsBase + QLatin1Char('?') + *anchor;
}

size_t qHash(const TCCServiceInfo &info, size_t seed) noexcept
{
    return qHashMulti(seed, info.id, info.title, info.symbol, info.why, info.anchor.value_or(QString()),
                      info.anchor.has_value(), info.verified, info.group, info.primary);
}
