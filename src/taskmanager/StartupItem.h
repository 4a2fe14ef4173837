#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class StartupSource;

// What kind of entry starts on its own; the raw value is also the title.
enum class StartupKind
{
    loginItem,
    agent,
    daemon
};

// Where an entry lives and who registered it.
enum class StartupScope
{
    userAgent,
    systemAgent,
    systemDaemon,
    appBundled,
    legacyLoginItem
};

// What launchd says about an entry; the raw value is also the title.
enum class StartupState
{
    running,
    loaded,
    off,
    disabled,
    unknown,   // a unit while no systemd manager answers: whether it runs cannot be told
    notLoaded, // a unit its manager could not load (its file is missing or broken)
};

// How much an entry costs the machine, ordered.
enum class StartupImpact
{
    none = 0,
    low = 1,
    medium = 2,
    high = 3
};

namespace StartupKinds {
const QList<StartupKind> &allCases();
QString rawValue(StartupKind kind);
std::optional<StartupKind> fromRawValue(const QString &raw);
} // namespace StartupKinds

namespace StartupScopes {
const QList<StartupScope> &allCases();
QString rawValue(StartupScope scope);
std::optional<StartupScope> fromRawValue(const QString &raw);
QString title(StartupScope scope);
inline bool isUserAgent(StartupScope scope)
{
    return scope == StartupScope::userAgent;
}
} // namespace StartupScopes

namespace StartupStates {
const QList<StartupState> &allCases();
QString rawValue(StartupState state);
std::optional<StartupState> fromRawValue(const QString &raw);
} // namespace StartupStates

namespace StartupImpacts {
const QList<StartupImpact> &allCases();
std::optional<StartupImpact> fromRawValue(int raw);
QString title(StartupImpact impact);
} // namespace StartupImpacts

// One entry that starts on its own, as the scan builds it.
struct StartupItem
{
    QString label;
    StartupKind kind = StartupKind::agent;
    StartupScope scope = StartupScope::userAgent;
    std::optional<QString> plistPath;
    std::optional<QString> helperPath;
    std::optional<QString> program;
    QStringList arguments;
    QString schedule;
    bool runAtLoad = false;
    bool keepAlive = false;
    QStringList associatedBundleIDs;
    std::optional<QString> ownerAppPath;
    StartupState state = StartupState::off;
    qint32 pid = 0;
    bool invalid = false;
    bool missingProgram = false;
    // Why its file was not read, though what reads it at login does: it may well start.
    QString unreadReason;
    // An autostart entry its OnlyShowIn or NotShowIn keeps from this desktop: where it does start,
    // for the detail line, and in the row's few words ("Yalnız LXQt", "XFCE hariç").
    QString otherDesktop;
    QString desktopWords;
    // Why the session does not start an entry that is on in its file (another desktop's, its
    // TryExec or Exec program missing): switching it on could change nothing.
    QString notStarting;
    // What starts it is the machine's, at boot, not the session's.
    bool atBoot = false;
    // Where it comes from; none: launchd's (an old login item).
    const StartupSource *source = nullptr;

    // Scope, label and the plist path (else the helper path, else nothing), joined by ":".
    QString id() const;
    bool operator==(const StartupItem &other) const = default;
};
