#include "files/engine/TransferDecision.h"

#include "files/engine/PathResolver.h"

namespace TransferKinds {

QString rawValue(TransferKind kind)
{
    return kind == TransferKind::copy ? QStringLiteral("copy") : QStringLiteral("move");
}

std::optional<TransferKind> fromRawValue(const QString &text)
{
    if (text == QLatin1String("copy"))
        return TransferKind::copy;
    if (text == QLatin1String("move"))
        return TransferKind::move;
    return std::nullopt;
}

} // namespace TransferKinds

namespace TransferDecision {

bool shouldMove(bool sameVolume, bool option, bool command)
{
    return (sameVolume || command) && !option;
}

bool isSameOrInside(const QString &path, const QString &ancestor)
{
    const QString p = PathResolver::normalize(path);
    const QString a = PathResolver::normalize(ancestor);
    if (p == a)
        return true;
    if (a == QLatin1String("/"))
        return p.startsWith(QLatin1Char('/'));
    return p.startsWith(a + QLatin1Char('/'));
}

} // namespace TransferDecision
