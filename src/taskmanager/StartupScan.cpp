#include "taskmanager/StartupScan.h"

#include "platform/Autostart.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "shared/FileExists.h"
#include "taskmanager/StartupSource.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

StartupRoots StartupRoots::forHome(const QString &home)
{
    StartupRoots roots;
    roots.userAgents = {StartupScan::joined(home, QStringLiteral("Library/LaunchAgents"))};
    roots.systemAgents = FileSystem::systemPath(QStringLiteral("/Library/LaunchAgents"));
    roots.systemDaemons = FileSystem::systemPath(QStringLiteral("/Library/LaunchDaemons"));
    roots.appDirs = {FileSystem::systemPath(QStringLiteral("/Applications")),
                     FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
                     StartupScan::joined(home, QStringLiteral("Applications"))};
    const XdgDirs dirs = XdgDirs::current();
    const Autostart::Folders autostart = Autostart::Folders::of(dirs);
    roots.userAutostart = autostart.user;
    roots.systemAutostart = autostart.system;
    roots.userUnitsOwn = dirs.configHome + QStringLiteral("/systemd/user");
    roots.userUnits = {roots.userUnitsOwn, FileSystem::systemPath(QStringLiteral("/etc/systemd/user")),
                       FileSystem::systemPath(QStringLiteral("/usr/lib/systemd/user")),
                       FileSystem::systemPath(QStringLiteral("/lib/systemd/user"))};
    roots.systemUnits = {FileSystem::systemPath(QStringLiteral("/etc/systemd/system")),
                         FileSystem::systemPath(QStringLiteral("/usr/lib/systemd/system")),
                         FileSystem::systemPath(QStringLiteral("/lib/systemd/system"))};
    roots.desktops = dirs.desktops;
    return roots;
}

namespace StartupScan {

QList<StartupItem> scan(const StartupRoots &roots, const LaunchdDomain &gui, const LaunchdDomain &system,
                        const Exists &exists, Details *details, const StartupQueries *queries)
{
    StartupSourceScan found(roots, gui, system,
                            exists ? exists : Exists([](const QString &path) { return fileExists(path); }),
                            details, queries);
    for (const StartupSource *source : StartupSources::all()) {
        found.setSource(source);
        source->scan(found);
    }
    return found.items();
}

void findRunning(QList<StartupItem> &items, const StartupQueries &queries)
{
    // Each item's own source, once, with its items, in the order the items came.
    QList<std::pair<const StartupSource *, QList<StartupItem *>>> asked;
    for (StartupItem &item : items) {
        if (item.state == StartupState::disabled || item.state == StartupState::running)
            continue;
        const StartupSource *source = &StartupSources::of(item);
        auto it = std::find_if(asked.begin(), asked.end(), [source](const auto &a) { return a.first == source; });
        if (it == asked.end())
            it = asked.insert(asked.end(), {source, {}});
        it->second << &item;
    }
    for (const auto &[source, its] : std::as_const(asked))
        source->findRunning(its, queries);
}

QStringList sortedNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

QStringList plists(const QString &folder)
{
    QStringList out;
    for (const QString &name : sortedNames(folder)) {
        if (name.endsWith(QLatin1String(".plist")) && !name.startsWith(u'.'))
            out << joined(folder, name);
    }
    return out;
}

QStringList apps(const QStringList &folders)
{
    QStringList out;
    QSet<QString> taken;
    auto take = [&](const QString &path) {
        if (!taken.contains(path)) {
            taken.insert(path);
            out << path;
        }
    };
    for (const QString &folder : folders) {
        for (const QString &name : sortedNames(folder)) {
            if (name.startsWith(u'.'))
                continue;
            const QString path = joined(folder, name);
            if (name.endsWith(QLatin1String(".app"))) {
                take(path);
            } else if (FileSystem::isDirectory(path)) {
                for (const QString &inner : sortedNames(path)) {
                    if (inner.endsWith(QLatin1String(".app")))
                        take(joined(path, inner));
                }
            }
        }
    }
    return out;
}

std::optional<QString> ownerApp(const std::optional<QString> &program)
{
    if (!program || !program->startsWith(u'/'))
        return std::nullopt;
    const QStringList components = program->split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components.at(i).endsWith(QLatin1String(".app")))
            return u'/' + components.mid(0, i + 1).join(u'/');
    }
    return std::nullopt;
}

State state(const QString &label, const QHash<QString, LaunchdService> &services,
            const QHash<QString, bool> &disabled, bool disabledKey)
{
    if (const auto it = services.constFind(label); it != services.constEnd())
        return {it->pid >= 1 ? StartupState::running : StartupState::loaded, it->pid};
    if (const auto it = disabled.constFind(label); it != disabled.constEnd())
        return {*it ? StartupState::disabled : StartupState::off, 0};
    return {disabledKey ? StartupState::disabled : StartupState::off, 0};
}

std::optional<QString> bundleIdentifier(const QString &app)
{
    const auto bundle = Bundle::atPath(app);
    if (!bundle)
        return std::nullopt;
    const QVariant identifier = bundle->infoValue(QStringLiteral("CFBundleIdentifier"));
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    return identifier.toString();
}

QList<StartupItem> legacyItems(const QList<QPair<QString, QString>> &pairs, const PidOf &pidOf)
{
    QList<StartupItem> out;
    for (const auto &[name, path] : pairs) {
        StartupItem item;
        item.label = name;
        item.kind = StartupKind::loginItem;
        item.scope = StartupScope::legacyLoginItem;
        item.program = path;
        item.schedule = QStringLiteral("oturum açılınca");
        item.runAtLoad = true;
        item.ownerAppPath = path.endsWith(QLatin1String(".app")) ? std::optional<QString>(path) : ownerApp(path);
        const std::optional<qint32> pid = pidOf ? pidOf(path) : std::nullopt;
        item.state = pid ? StartupState::running : StartupState::loaded;
        item.pid = pid.value_or(0);
        out << item;
    }
    return out;
}

} // namespace StartupScan
