#pragma once

#include "permissions/TCCReader.h"
#include "permissions/TCCServiceInfo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Desktop;

// The store behind the permissions page: the rows of the user and system privacy databases, the
// program's own permissions, whether the databases can be read at all, the outcome of the last
// reset, and caches of the clients' names, icons and locations. Published state changes on the
// main thread only; every change is announced with changed().
class PermissionsStore : public QObject
{
    Q_OBJECT

public:
    enum class OwnStatus
    {
        granted,
        denied,
        notDetermined,
        limited,
        // The system has no such permission to ask for (X11's window control and input).
        notNeeded
    };
    static QString label(OwnStatus status);

    struct OwnPermission
    {
        QString id; // service identifier, or "Location"
        OwnStatus status = OwnStatus::notDetermined;
        QString usedFor;
        bool operator==(const OwnPermission &) const = default;
    };

    using Executor = std::function<void(std::function<void()>)>;

    // `desktop` finds the clients' applications, names and icons.
    explicit PermissionsStore(Desktop &desktop, QObject *parent = nullptr);

    const QList<TCCEntry> &entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    // The rows can be read: the privacy databases, or this desktop's permission store.
    bool fullDiskAccess() const { return m_fullDiskAccess; }
    // The rows come from the desktop's permission store (no privacy database to read).
    bool readsDesktopStore() const { return m_desktopStore; }
    const std::optional<TCCReadError> &userError() const { return m_userError; }
    const std::optional<TCCReadError> &systemError() const { return m_systemError; }
    // Resources of the desktop's store that the last read left out, past its limit.
    qsizetype notShown() const { return m_notShown; }
    // Services whose desktop-wide switch is off, read with the desktop's store: none of their
    // grants is honoured.
    const QStringList &switchedOff() const { return m_switchedOff; }
    const QList<OwnPermission> &own() const { return m_own; }
    const std::optional<QString> &message() const { return m_message; }
    // The page clears the message when the user dismisses it.
    void setMessage(const std::optional<QString> &message);

    // Refreshes the own permissions and the full-disk-access flag at once and, with access,
    // starts a read of the databases unless one is under way.
    void reload();
    void refreshOwn();

    QString displayName(const QString &client);
    bool clientExists(const QString &client);
    QImage icon(const QString &client); // 32 x 32; null when there is none
    std::optional<QString> appURL(const QString &bundleID);

    // Runs a reset command line (program path first) and reports in message(): tccutil for the
    // databases, the permission store's own calls for its rows; with an override database only
    // reports what it would have run.
    void reset(const QStringList &argv, const QString &label);
    // The reset of one row, or of every row of one client, for where the rows came from.
    std::optional<QStringList> resetArguments(const TCCEntry &entry) const;
    std::optional<QStringList> resetAllArguments(const QString &client) const;

    // This desktop's settings application for permissions when it has one (it opens at its own
    // first page: none opens at one permission), else the privacy pane's address.
    static void openSettings(const TCCServiceInfo &service);
    // Whether a link to the settings leads anywhere here.
    static bool settingsAvailable();
    // The hover help of a settings link: the desktop's settings application it opens, else the
    // address it opens.
    static QString settingsHelp(const TCCServiceInfo &service);
    // Whether the link opens at the service's own page (only an address can).
    static bool settingsOpenAtService();
    static void openFullDiskAccessSettings();

    // "--tcc-db <path>": read that file as the user database, skip the system database and the
    // access probe, and make resets dry runs.
    static std::optional<QString> tccDBOverride();
    static bool isDryRun() { return tccDBOverride().has_value(); }
    static QString userDB();
    static QString systemDB();

    // Whether the folder of the privacy databases under a home folder can be listed.
    static bool probeFullDiskAccess(const QString &home);

    // How the platform's raw authorisation values become own statuses.
    static OwnStatus ruleA(int raw);
    static OwnStatus ruleB(int raw);
    static OwnStatus ruleC(int raw);

    // Seams for tests: where database reads and resets run (background pools by default).
    void setUtilityQueue(Executor executor) { m_utility = std::move(executor); }
    void setUserInitiatedQueue(Executor executor) { m_userInitiated = std::move(executor); }

Q_SIGNALS:
    void changed();

private:
    struct ReadOutcome
    {
        QList<TCCEntry> entries;
        std::optional<TCCReadError> userError;
        std::optional<TCCReadError> systemError;
        qsizetype notShown = 0;
        QStringList switchedOff;
    };
    static ReadOutcome readDatabases(const QString &userPath, const std::optional<QString> &systemPath);
    static ReadOutcome readDesktopStore();
    void publishRead(ReadOutcome outcome);

    QList<TCCEntry> m_entries;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_fullDiskAccess = false;
    bool m_desktopStore = false;
    std::optional<TCCReadError> m_userError;
    std::optional<TCCReadError> m_systemError;
    qsizetype m_notShown = 0;
    QStringList m_switchedOff;
    QList<OwnPermission> m_own;
    std::optional<QString> m_message;
    QHash<QString, QString> m_names;
    QHash<QString, QImage> m_icons;
    QHash<QString, std::optional<QString>> m_appURLs;
    Executor m_utility;
    Desktop &m_desktop;
    Executor m_userInitiated;
};
