#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

// One privacy service as the program describes it: what the databases call it, its Turkish
// title, icon, explanation, its System Settings pane and the group it is shown under.
struct TCCServiceInfo
{
    QString id;
    QString title;
    QString symbol;
    QString why;
    std::optional<QString> anchor;
    bool verified = false;
    QString group;
    bool primary = false;

    // The id without "kTCCService"; none for ids without that prefix ("Location").
    std::optional<QString> shortName() const;
    // Only such services can be reset with tccutil.
    bool isTCCService() const;
    QString settingsURL() const;

    bool operator==(const TCCServiceInfo &) const = default;
};

size_t qHash(const TCCServiceInfo &info, size_t seed = 0) noexcept;

namespace TCCServiceIDs {
inline const QString prefix = QStringLiteral("kTCCService");
inline const QString settingsBase = QStringLiteral("x-apple.systempreferences:com.apple.preference.security");
} // namespace TCCServiceIDs
