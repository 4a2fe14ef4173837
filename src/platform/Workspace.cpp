#include "platform/Workspace.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"

#include <QDir>

#include <atomic>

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
