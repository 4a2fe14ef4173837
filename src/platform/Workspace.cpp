#include "platform/Workspace.h"

#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Process.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {
std::atomic<Workspace *> g_workspaceOverride{nullptr};
} // namespace

Workspace &Workspace::shared()
{
    if (Workspace *w = g_workspaceOverride.load())
        return *w;
    static Workspace standard;
    return standard;
}

void Workspace::setShared(Workspace *workspace)
{
    g_workspaceOverride.store(workspace);
}

QStringList Workspace::applicationFolders() const
{
    return {FileSystem::systemPath(QStringLiteral("/Applications")),
            FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
            FileSystem::systemPath(QStringLiteral("/System/Applications")),
            FileSystem::systemPath(QStringLiteral("/System/Applications/Utilities")),
            FileSystem::homePath(QStringLiteral("Applications"))};
}

QStringList Workspace::installedApplications() const
{
    QStringList apps;
    for (const QString &folder : applicationFolders()) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            apps.append(dir.filePath(name));
    }
    return apps;
}

std::optional<QString> Workspace::urlForApplication(const QString &bundleID) const
{
    if (bundleID.isEmpty())
        return std::nullopt;
    for (const QString &path : installedApplications())
        if (const auto bundle = Bundle::atPath(path); bundle && bundle->identifier() == bundleID)
            return bundle->path();
    return std::nullopt;
}

QList<Workspace::RunningApp> Workspace::runningApplications(const QString &bundleID) const
{
    // Other applications come from the simulated desktop; this program is always there.
    QList<RunningApp> found;
    if (bundleID.isEmpty())
        return found;
    const Desktop &desktop = Desktop::shared();
    const std::optional<qint32> front = desktop.frontmostApplicationPid();
    const qint32 own = static_cast<qint32>(::getpid());
    bool ownListed = false;
    for (const RunningApplication &app : desktop.runningApplications()) {
        if (app.bundleID != bundleID)
            continue;
        ownListed = ownListed || app.pid == own;
        found.append(RunningApp{app.pid, bundleID, app.localizedName.value_or(QString()), front == app.pid});
    }
    const std::optional<Bundle> &bundle = Bundle::main();
    if (!ownListed && bundle && bundle->identifier() == bundleID) {
        const QString name = bundle->infoValue(QStringLiteral("CFBundleName")).toString();
        found.append(RunningApp{own, bundleID, name.isEmpty() ? QFileInfo(bundle->path()).completeBaseName() : name,
                                !front || *front == own});
    }
    return found;
}

bool Workspace::terminate(qint32 pid)
{
    // Only a listed application may be asked to quit, never an arbitrary process.
    Desktop &desktop = Desktop::shared();
    if (!desktop.runningApplication(pid))
        return false;
    return desktop.terminateApplication(pid);
}

void Workspace::open(const QStringList &paths, const QString &application, OpenCompletion completion)
{
    auto finish = [&completion](const std::optional<QString> &error) {
        if (completion)
            completion(error);
    };
    const std::optional<Bundle> bundle = Bundle::atPath(application);
    const QString executable = bundle ? bundle->infoValue(QStringLiteral("CFBundleExecutable")).toString() : QString();
    if (executable.isEmpty() || executable.contains(QLatin1Char('/'))) {
        finish(QStringLiteral("Uygulama bulunamadı: ") + application);
        return;
    }
    Process::Spec spec;
    spec.program = bundle->contentsPath() + QStringLiteral("/MacOS/") + executable;
    spec.arguments = paths;
    spec.captureOutput = false;
    QString error;
    std::unique_ptr<Process> child = Process::spawn(spec, &error);
    if (!child) {
        finish(error);
        return;
    }
    finish(std::nullopt);
    // The application lives on its own; a thread of its own reaps it when it ends.
    std::thread([process = std::shared_ptr<Process>(std::move(child))] { process->wait(); }).detach();
}

void Workspace::activateFileViewerSelecting(const QStringList &paths)
{
    Log::info(QStringLiteral("workspace"), QStringLiteral("göster: ") + paths.join(QStringLiteral(", ")));
}

bool Workspace::isFilePackage(const QString &path) const
{
    static const QSet<QString> packageExtensions = {
        QStringLiteral("app"),    QStringLiteral("appex"),  QStringLiteral("bundle"), QStringLiteral("framework"),
        QStringLiteral("plugin"), QStringLiteral("kext"),   QStringLiteral("pages"),  QStringLiteral("numbers"),
        QStringLiteral("key"),    QStringLiteral("rtfd"),   QStringLiteral("xcodeproj"), QStringLiteral("playground"),
    };
    const QFileInfo info(path);
    return info.isDir() && packageExtensions.contains(info.suffix().toLower());
}
