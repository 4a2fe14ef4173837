#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A privacy decision as the databases store it in their auth column (raw values 0 to 3).
enum class TCCAuth
{
    denied = 0,
    unknown = 1,
    allowed = 2,
    limited = 3
};

namespace TCCAuthInfo {
// None for raw values outside 0 to 3.
std::optional<TCCAuth> fromRaw(int raw);
QString title(TCCAuth auth);
// Sort position: granted rows first (allowed 0, limited 1, denied 2, unknown 3).
int sortPosition(TCCAuth auth);
inline bool precedes(TCCAuth a, TCCAuth b)
{
    return sortPosition(a) < sortPosition(b);
}
inline bool isGranted(TCCAuth auth)
{
    return auth == TCCAuth::allowed || auth == TCCAuth::limited;
}
} // namespace TCCAuthInfo

// Which database a row came from; the raw values are the Turkish names the page shows.
enum class TCCSource
{
    user,
    system
};

namespace TCCSourceInfo {
QString toString(TCCSource source); // "Kullanıcı", "Sistem"
std::optional<TCCSource> fromString(const QString &raw);
} // namespace TCCSourceInfo

// One row of a privacy database.
struct TCCEntry
{
    QString service;
    QString client;     // bundle identifier, or an absolute path of an executable
    int clientType = 0; // 0 bundle identifier, 1 path; other values kept as read
    TCCAuth auth = TCCAuth::unknown;
    std::optional<QDateTime> lastModified;
    std::optional<QString> indirectObject;
    TCCSource source = TCCSource::user;
    // How exactly a location grant lets the application know where the user is, as the desktop's
    // permission store keeps it ("EXACT", "CITY" …); absent for every other row.
    std::optional<QString> accuracy;

    // "<source>|<service>|<client>|<indirect object or empty>"
    QString id() const;
    bool isBundle() const { return clientType == 0; }
    // Apple's applications and the system's own tools.
    bool isSystemClient() const;

    bool operator==(const TCCEntry &) const = default;
};

size_t qHash(const TCCEntry &entry, size_t seed = 0) noexcept;
