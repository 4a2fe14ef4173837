#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Installed applications, as the workspace knows them. Here an application is a ".app" bundle
// with an Info.plist in one of the application folders (there is no Launch Services database).
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The process-wide workspace; tests may install their own (nullptr restores the default).
    static Workspace &shared();
    static void setShared(Workspace *workspace);

    // "/Applications", its "Utilities", "/System/Applications" and its "Utilities" under the
    // system root, then "Applications" in the home folder.
    virtual QStringList applicationFolders() const;
    // Every application bundle in those folders, one level deep, in folder order.
    virtual QStringList installedApplications() const;
    // The path of the first application with this bundle identifier (exact match).
    virtual std::optional<QString> urlForApplication(const QString &bundleID) const;

    // A running application as the workspace lists it.
    struct RunningApp
    {
        qint32 pid = 0;
        QString bundleID;
        QString name;
        bool active = false; // the frontmost application

        bool operator==(const RunningApp &) const = default;
    };

    // The running applications with this identifier: those of the simulated desktop, and this
    // program itself.
    virtual QList<RunningApp> runningApplications(const QString &bundleID) const;
    // Asks a running application to quit; false when none has that pid.
    virtual bool terminate(qint32 pid);

    using OpenCompletion = std::function<void(const std::optional<QString> &error)>;
    // Opens the items with an application: its executable (Contents/MacOS/<CFBundleExecutable>)
    // is started with the paths as arguments, without a shell. `completion` (may be empty) is
    // called on another thread with nothing, or the text of the error that kept it from starting.
    virtual void open(const QStringList &paths, const QString &application, OpenCompletion completion);
    virtual void openApplication(const QString &application) { open({}, application, {}); }
    // Brings the file viewer forward with the items selected. There is no Finder here: the
    // request is logged.
    virtual void activateFileViewerSelecting(const QStringList &paths);
    // A folder the system shows as one file (an application bundle, a document package).
    virtual bool isFilePackage(const QString &path) const;
};
