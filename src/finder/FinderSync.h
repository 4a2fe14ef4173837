#pragma once

#include "platform/FileSystem.h"
#include "platform/FinderSyncHost.h"
#include "shared/ContextCommand.h"
#include "shared/ContextMenuConfig.h"

#include <QHash>
#include <QObject>

class Workspace;

#include <ctime>
#include <functional>
#include <optional>
#include <utility>

// The Finder extension: builds the right-click menus from the configuration the application
// wrote and hands each chosen command to the application as a URL. It never writes a file.
class FinderSync : public QObject
{
public:
    using Image = FinderSyncHost::Image;
    using Menu = FinderSyncHost::Menu;
    using MenuItem = FinderSyncHost::MenuItem;

    // Icons, the applications that open a file and the hand-off of command URLs go through
    // `workspace`.
    explicit FinderSync(Workspace &workspace, QObject *parent = nullptr);

    // The user's real home: the password database's, unless HOME names another (tests do).
    static QString realHome();
    const QString &home() const { return m_home; }

    ContextMenuConfig currentConfig();
    void warmUp();

    // menuForMenuKind: always a menu, possibly empty; refills pending().
    Menu menuForMenuKind(int kind) { return buildMenu(kind); }
    Menu buildMenu(int kind);
    std::shared_ptr<Menu> openWithMenu(const QStringList &files, const ContextMenuConfig &config);
    MenuItem makeItem(const QString &title, const std::optional<Image> &image, const ContextCommand &command);

    std::optional<Image> symbolImage(const QString &name);
    std::optional<Image> fileTypeIcon(const std::optional<QString> &ext);
    std::optional<Image> appIcon(const std::optional<QString> &path);

    // Starts the application when no copy takes commands and waits until one does; the text of
    // what went wrong otherwise. The executable sets it; without one a command needs a running copy.
    using ApplicationStarter = std::function<std::optional<QString>()>;
    void setApplicationStarter(ApplicationStarter starter) { m_startApplication = std::move(starter); }

    // The action of every command item: hands pending()[tag] to the application, first starting
    // it when none runs (the URL then carries the token the new copy wrote). True when the
    // application took the command; false for a stale tag, when it could not be reached or
    // started, or when it refused the command.
    bool run(int tag);
    // The token file beside the application's command socket (CommandChannel::findSocket).
    std::optional<QString> readToken() const;
    // The workspace's completion: one log line for a URL that failed to open or was refused.
    static void openCompletion(const std::optional<FileSystem::Error> &error, const std::optional<QString> &token);
    static QString failureLine(const FileSystem::Error &error, const std::optional<QString> &token);

    const QList<ContextCommand> &pending() const { return m_pending; }
    int configLoads() const { return m_configLoads; }
    const QHash<QString, Image> &icons() const { return m_icons; }

private:
    struct Stamp
    {
        qint64 sec = 0;
        long nsec = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Cached
    {
        Stamp stamp;
        ContextMenuConfig config;
    };

    std::shared_ptr<Menu> newMenu(const ContextMenuConfig &config, const QString &folder);
    QStringList openable(const QStringList &selection) const;

    // The URL handed to the workspace; its error, if any.
    std::optional<FileSystem::Error> handOff(const QString &url, bool activates);

    Workspace &m_workspace;
    ApplicationStarter m_startApplication;
    QString m_home;
    std::optional<Cached> m_cached;
    QList<ContextCommand> m_pending;
    QHash<QString, Image> m_icons;
    int m_configLoads = 0;
};
