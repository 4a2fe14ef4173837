#pragma once

#include "taskmanager/LaunchdDomain.h"
#include "taskmanager/StartupItem.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The folders one scan reads. Paths are absolute.
struct StartupRoots
{
    QStringList userAgents;
    QString systemAgents;
    QString systemDaemons;
    QStringList appDirs;

    // The user's agent folder under `home`; the system folders and "/Applications" under the
    // system root; then "Applications" in the home folder.
    static StartupRoots forHome(const QString &home);
    bool operator==(const StartupRoots &other) const = default;
};

// Finds what starts on its own and joins it with launchd's two domains. Reads files only and
// keeps no state; the store runs it on its queue.
namespace StartupScan {

using Exists = std::function<bool(const QString &path)>;
using PidOf = std::function<std::optional<qint32>(const QString &path)>;

// In discovery order; not sorted. `exists` defaults to fileExists (links followed).
QList<StartupItem> scan(const StartupRoots &roots, const LaunchdDomain &gui, const LaunchdDomain &system,
                        const Exists &exists = {});

// "*.plist" entries of a folder (case-sensitive, no dot files), sorted by code point.
QStringList plists(const QString &folder);
// ".app" bundles in the folders and one level of sub-folders below them, each path once.
QStringList apps(const QStringList &folders);
// The application bundle an absolute program path lies in.
std::optional<QString> ownerApp(const std::optional<QString> &program);
struct State
{
    StartupState state = StartupState::off;
    qint32 pid = 0;
    bool operator==(const State &other) const = default;
};
State state(const QString &label, const QHash<QString, LaunchdService> &services,
            const QHash<QString, bool> &disabled, bool disabledKey);
std::optional<QString> bundleIdentifier(const QString &app);
// Old-style login items (name, path) as items; no filtering, no de-duplication.
QList<StartupItem> legacyItems(const QList<QPair<QString, QString>> &pairs, const PidOf &pidOf);

} // namespace StartupScan
