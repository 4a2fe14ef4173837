#pragma once

#include "platform/Workspace.h"

#include <QMap>
#include <mutex>

// A workspace whose installed and running applications a test sets, recording every request;
// handed to the store under test.
class FakeWorkspace final : public Workspace
{
public:
    struct Opened
    {
        QStringList paths;
        QString application;

        bool operator==(const Opened &) const = default;
    };

    QMap<QString, QString> installed; // bundle identifier -> application path
    QList<RunningApp> running;
    std::optional<QString> openError; // what the next opens report

    QList<Opened> opened;
    QList<QStringList> revealed;
    QList<qint32> terminated;

    mutable int lookups = 0;          // how often an application was looked up
    mutable int folderListings = 0;   // how often the application folders were listed

    QStringList applicationFolders() const override
    {
        ++folderListings;
        return Workspace::applicationFolders();
    }

    std::optional<QString> urlForApplication(const QString &bundleID) const override
    {
        ++lookups;
        const auto it = installed.constFind(bundleID);
        if (it == installed.cend())
            return Workspace::urlForApplication(bundleID); // the fixture's desktop entries
        return *it;
    }
    QList<RunningApp> runningApplications(const QString &bundleID) const override
    {
        QList<RunningApp> found;
        for (const RunningApp &app : running)
            if (app.bundleID == bundleID)
                found.append(app);
        return found;
    }
    bool terminate(qint32 pid) override
    {
        terminated.append(pid);
        running.removeIf([pid](const RunningApp &app) { return app.pid == pid; });
        return true;
    }
    void open(const QStringList &paths, const QString &application, OpenCompletion completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            opened.append({paths, application});
        }
        if (completion)
            completion(openError);
    }
    void activateFileViewerSelecting(const QStringList &paths) override { revealed.append(paths); }
    // Written down, then done as the workspace does it.
    void openURL(const QString &url, bool activates, const URLCompletion &completion) override
    {
        urls.append(url);
        Workspace::openURL(url, activates, completion);
    }
    std::optional<QString> launch(const QStringList &argv) override
    {
        launched.append(argv);
        return Workspace::launch(argv);
    }
    QStringList urls;
    QList<QStringList> launched;

    // Finder running, frontmost or not.
    void runFinder(bool active, qint32 pid = 4242)
    {
        running.append({pid, QStringLiteral("com.apple.finder"), QStringLiteral("Finder"), active});
    }

private:
    std::mutex m_mutex;
};
