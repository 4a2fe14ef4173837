#pragma once

#include "taskmanager/LaunchdDomain.h"
#include "taskmanager/StartupItem.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct StartupQueries;

// The folders one scan reads. Paths are absolute.
struct StartupRoots
{
    QStringList userAgents;
    QString systemAgents;
    QString systemDaemons;
    QStringList appDirs;
    // XDG autostart entries: the user's folders first (extra folders join them), then the system's.
    QStringList userAutostart;
    QStringList systemAutostart;
    // systemd unit folders in precedence order; `userUnitsOwn` is the user's own one among them.
    QStringList userUnits;
    QString userUnitsOwn;
    QStringList systemUnits;
    QStringList desktops; // the current desktop's names, as XdgDirs::desktops

    // The user's agent folder under `home`; the system folders and "/Applications" under the
    // system root; then "Applications" in the home folder. The autostart folders of the XDG
    // configuration folders, and the systemd unit folders of the user and of the system.
    static StartupRoots forHome(const QString &home);
    bool operator==(const StartupRoots &other) const = default;
};

// Finds what starts on its own and joins it with launchd's two domains. Reads files only and
// keeps no state; the store runs it on its queue.
namespace StartupScan {

using Exists = std::function<bool(const QString &path)>;
using PidOf = std::function<std::optional<qint32>(const QString &path)>;

// What the scan knows of an item beyond the model, by item id: the name its desktop entry or
// unit gives, and the icon name of its entry.
struct Details
{
    QHash<QString, QString> names;
    QHash<QString, QString> icons;
};

// In discovery order; not sorted. `exists` defaults to fileExists (links followed). Autostart
// entries and systemd units that start are `loaded`; findRunning tells which run. With `queries`
// the sources ask the system what they must (launchd's domains are then read anew).
QList<StartupItem> scan(const StartupRoots &roots, const LaunchdDomain &gui, const LaunchdDomain &system,
                        const Exists &exists = {}, Details *details = nullptr,
                        const StartupQueries *queries = nullptr);

// Asks each item's own source, once and on the store's queue, which of its items run; an item
// switched off or found running already is not asked about.
void findRunning(QList<StartupItem> &items, const StartupQueries &queries);

// A file a source reads is small; anything past this is not read at all.
constexpr qint64 fileLimit = 4 * 1024 * 1024;
// Every entry of a folder but "." and "..", sorted by code point.
QStringList sortedNames(const QString &folder);
QString joined(const QString &folder, const QString &name);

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
