#include "permissions/TCCEntry.h"

#include "platform/EnumText.h"

#include <QHashFunctions>
#include <array>

namespace TCCAuthInfo {

std::optional<TCCAuth> fromRaw(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<TCCAuth>(raw);
}

QString title(TCCAuth auth)
{
    switch (auth) {
    case TCCAuth::denied:
        return QStringLiteral("Reddedildi");
    case TCCAuth::unknown:
        return QStringLiteral("Sorulmadı");
    case TCCAuth::allowed:
        return QStringLiteral("İzinli");
    case TCCAuth::limited:
        return QStringLiteral("Sınırlı");
    }
    return {};
}

int sortPosition(TCCAuth auth)
{
    switch (auth) {
    case TCCAuth::allowed:
        return 0;
    case TCCAuth::limited:
        return 1;
    case TCCAuth::denied:
        return 2;
    case TCCAuth::unknown:
        return 3;
    }
    return 3;
}

} // namespace TCCAuthInfo

namespace {

constexpr auto kTCCSourceNames = std::to_array<EnumText<TCCSource>>({
    {TCCSource::user, u"Kullanıcı"},
    {TCCSource::system, u"Sistem"},
});

} // namespace

namespace TCCSourceInfo {

QString toString(TCCSource source)
{
    return EnumTexts::toText(kTCCSourceNames, source);
}

std::optional<TCCSource> fromString(const QString &raw)
{
    return EnumTexts::fromText(kTCCSourceNames, raw);
}

} // namespace TCCSourceInfo

QString TCCEntry::id() const
{
    const QChar bar(QLatin1Char('|'));
    return TCCSourceInfo::toString(source) + bar + service + bar + client + bar +
           indirectObject.value_or(QString());
}

bool TCCEntry::isSystemClient() const
{
    if (clientType != 0) {
        static const std::array<QLatin1String, 6> systemFolders{
            QLatin1String("/System/"),      QLatin1String("/usr/bin/"), QLatin1String("/usr/sbin/"),
            QLatin1String("/usr/libexec/"), QLatin1String("/bin/"),     QLatin1String("/sbin/")};
        for (const QLatin1String prefix : systemFolders) {
            if (client.startsWith(prefix))
                return true;
        }
        return false;
    }
    return client.startsWith(QLatin1String("com.apple."));
}

size_t qHash(const TCCEntry &entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.service, entry.client, entry.clientType, static_cast<int>(entry.auth),
                      entry.lastModified.has_value() ? entry.lastModified->toMSecsSinceEpoch() : -1,
                      entry.indirectObject.value_or(QString()), entry.indirectObject.has_value(),
                      static_cast<int>(entry.source), entry.accuracy.value_or(QString()));
}
