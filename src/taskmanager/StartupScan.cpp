#include "taskmanager/StartupScan.h"

#include "platform/Autostart.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"
#include "shared/FileExists.h"
#include "taskmanager/LaunchPlist.h"
#include "platform/SystemdUnits.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

// A launchd property list is small; anything past this is not read at all.
constexpr qint64 kStartupPlistLimit = 4 * 1024 * 1024;

QStringList sortedNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot,
                                               QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

bool knows(const LaunchdDomain &domain, const QString &label)
{
    return domain.services.contains(label) || domain.disabled.contains(label);
}

struct Phase
{
    StartupKind kind;
    StartupScope scope;
    const LaunchdDomain *domain;
    QString prefix;
    std::optional<QString> bundle; // phases inside an application bundle
};

class Scanner
{
public:
    Scanner(const LaunchdDomain &gui, const LaunchdDomain &system, StartupScan::Exists exists,
            StartupScan::Details *details)
        : m_gui(gui), m_system(system), m_exists(std::move(exists)), m_details(details)
    {
    }

    void autostart(const Autostart::Entry &found, const QStringList &desktops)
    {
        StartupItem item;
        item.label = found.name.chopped(int(qstrlen(".desktop")));
        item.kind = StartupKind::loginItem;
        // A system entry stays one when the user's copy hides it: the copy only switches it.
        item.scope = found.systemPath ? StartupScope::systemAgent : StartupScope::userAgent;
        item.plistPath = found.systemPath ? *found.systemPath : found.path;
        item.runAtLoad = true;
        if (!found.entry) {
            if (found.tooLarge) {
                // Padding an entry past what we read must not hide it: the session starts it.
                item.schedule = QStringLiteral("oturum açılınca");
                item.state = StartupState::loaded;
                item.unreadReason = found.problem;
            } else {
                item.invalid = true;
            }
            append(QStringLiteral("xdg:") + item.label, item);
            return;
        }
        const DesktopEntry &entry = *found.entry;
        const auto lines = entry.commandLines({});
        if (lines && !lines->isEmpty() && !lines->first().isEmpty()) {
            item.arguments = lines->first();
            const QString resolved = findExecutable(item.arguments.first());
            item.program = resolved.isEmpty() ? item.arguments.first() : resolved;
        } else {
            item.invalid = true;
        }
        QString schedule = QStringLiteral("oturum açılınca");
        if (!entry.onlyShowIn.isEmpty())
            schedule += QStringLiteral(" (yalnız ") + entry.onlyShowIn.join(QStringLiteral(", ")) + u')';
        if (!entry.notShowIn.isEmpty())
            schedule += QStringLiteral(" (") + entry.notShowIn.join(QStringLiteral(", ")) + QStringLiteral(" hariç)");
        item.schedule = schedule;
        const bool tryExecMissing = !entry.tryExec.isEmpty() && findExecutable(entry.tryExec).isEmpty();
        item.missingProgram =
            tryExecMissing || (item.program && item.program->startsWith(u'/') && !m_exists(*item.program));
        if (found.switchedOff())
            item.state = StartupState::disabled;
        else if (!entry.showsIn(desktops) || item.missingProgram || item.invalid)
            item.state = StartupState::off; // it would not start in this session
        else
            item.state = StartupState::loaded;
        const std::optional<DesktopEntry> owner = ownerOf(entry);
        if (owner)
            item.ownerAppPath = owner->path;
        if (m_details) {
            const QString name = owner && !owner->name.isEmpty() ? owner->name : entry.name;
            if (!name.isEmpty())
                m_details->names.insert(item.id(), name);
            const QString icon = !entry.icon.isEmpty() ? entry.icon : owner ? owner->icon : QString();
            if (!icon.isEmpty())
                m_details->icons.insert(item.id(), icon);
        }
        append(QStringLiteral("xdg:") + item.label, item);
    }

    void units(const SystemdUnitSet &set, bool user)
    {
        for (const SystemdUnitSet::Found &found : set.units)
            unit(found, set, user);
    }

    QList<StartupItem> items;

private:
    static std::optional<SystemdUnit> readUnit(const std::optional<QString> &path)
    {
        if (!path)
            return std::nullopt;
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(*path, kStartupPlistLimit, SettingsFile::Links::follow);
        return read.state == SettingsFile::State::read ? SystemdUnit::parse(read.bytes) : std::nullopt;
    }

    void unit(const SystemdUnitSet::Found &found, const SystemdUnitSet &set, bool user)
    {
        StartupItem item;
        item.label = found.name;
        item.kind = user ? StartupKind::agent : StartupKind::daemon;
        item.scope = !user ? StartupScope::systemDaemon
                           : found.own ? StartupScope::userAgent : StartupScope::systemAgent;
        item.plistPath = found.file ? found.file : found.maskPath;
        const std::optional<SystemdUnit> unit = readUnit(found.file);
        if (!unit) {
            item.invalid = !found.maskPath; // a mask alone is no broken file
        } else {
            // A timer, socket or path unit starts a service: its program is that service's.
            std::optional<SystemdUnit> service = unit;
            const QString suffix = found.name.mid(found.name.lastIndexOf(u'.'));
            if (suffix != QLatin1String(".service")) {
                const QString triggered =
                    unit->unit.isEmpty() ? found.name.chopped(suffix.size()) + QStringLiteral(".service") : unit->unit;
                service = readUnit(set.files.contains(triggered) ? std::optional<QString>(set.files.value(triggered))
                                                                 : std::nullopt);
            }
            if (service && !service->execStart.isEmpty()) {
                item.arguments = service->execStart;
                item.program = service->execStart.first();
            }
            LaunchPlist when;
            static const QStringList triggerTargets{QStringLiteral("timers.target"), QStringLiteral("sockets.target"),
                                                    QStringLiteral("paths.target")};
            bool byTarget = false;
            for (const QString &target : found.targets)
                byTarget = byTarget || (target.endsWith(QLatin1String(".target")) && !triggerTargets.contains(target));
            when.runAtLoad = suffix == QLatin1String(".timer") ? unit->atBoot : byTarget;
            when.keepAlive = service && service->restarts;
            when.startInterval = unit->interval;
            when.calendar = unit->calendar;
            when.watchPaths = unit->watchesPaths;
            item.schedule = when.scheduleText();
            item.runAtLoad = when.runAtLoad;
            item.keepAlive = when.keepAlive;
            item.missingProgram = item.program && item.program->startsWith(u'/') && !m_exists(*item.program);
            if (m_details && !unit->description.isEmpty())
                m_details->names.insert(item.id(), unit->description);
        }
        item.state = found.maskPath ? StartupState::disabled
                     : found.enabled ? StartupState::loaded
                                     : StartupState::off;
        append((user ? QStringLiteral("user:") : QStringLiteral("system:")) + item.label, item);
    }

    // The application an autostart entry belongs to: the entry of the same name among the
    // applications, else one with the same window class, program or name.
    std::optional<DesktopEntry> ownerOf(const DesktopEntry &entry)
    {
        const XdgDirs dirs = XdgDirs::current();
        if (auto same = DesktopEntry::find(entry.id, dirs); same && !same->hidden)
            return same;
        if (!m_applications)
            m_applications = DesktopEntry::all(dirs);
        const QString program = entry.program();
        for (const DesktopEntry &app : std::as_const(*m_applications)) {
            if (app.hidden || app.type != QLatin1String("Application"))
                continue;
            if ((!entry.startupWMClass.isEmpty() && app.startupWMClass == entry.startupWMClass) ||
                (!program.isEmpty() && app.program() == program) ||
                (!entry.name.isEmpty() && app.name == entry.name))
                return app;
        }
        return std::nullopt;
    }

public:

    void folder(const QString &path, const Phase &phase)
    {
        for (const QString &plist : StartupScan::plists(path))
            file(plist, phase);
    }

    void bundle(const QString &app)
    {
        const QString library = app + QStringLiteral("/Contents/Library/");
        folder(library + QStringLiteral("LaunchAgents"),
               {StartupKind::agent, StartupScope::appBundled, &m_gui, QStringLiteral("gui:"), app});
        folder(library + QStringLiteral("LaunchDaemons"),
               {StartupKind::daemon, StartupScope::appBundled, &m_system, QStringLiteral("sys:"), app});
        const QString loginItems = library + QStringLiteral("LoginItems");
        for (const QString &name : sortedNames(loginItems)) {
            if (name.endsWith(QLatin1String(".app")))
                helper(joined(loginItems, name), app);
        }
    }

private:
    void file(const QString &path, const Phase &phase)
    {
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(path, kStartupPlistLimit, SettingsFile::Links::follow);
        const std::optional<LaunchPlist> plist =
            read.state == SettingsFile::State::read ? LaunchPlist::parse(read.bytes) : std::nullopt;
        const QString label = plist && plist->label ? *plist->label : QFileInfo(path).completeBaseName();
        if (label.startsWith(QLatin1String("com.apple.")))
            return;
        StartupItem item;
        item.label = label;
        item.kind = phase.kind;
        item.scope = phase.scope;
        item.plistPath = path;
        bool disabledKey = false;
        if (!plist) {
            item.invalid = true;
        } else {
            item.program = plist->program;
            if (!item.program && plist->bundleProgram && phase.bundle)
                item.program = *phase.bundle + u'/' + *plist->bundleProgram;
            item.arguments = plist->arguments;
            item.runAtLoad = plist->runAtLoad;
            item.keepAlive = plist->keepAlive;
            item.associatedBundleIDs = plist->associatedBundleIDs;
            item.schedule = plist->scheduleText();
            item.invalid = !plist->label;
            item.missingProgram =
                item.program && item.program->startsWith(u'/') && !m_exists(*item.program);
            disabledKey = plist->disabledKey;
        }
        item.ownerAppPath = phase.bundle ? phase.bundle : StartupScan::ownerApp(item.program);
        const StartupScan::State state =
            StartupScan::state(label, phase.domain->services, phase.domain->disabled, disabledKey);
        item.state = state.state;
        item.pid = state.pid;
        if (phase.bundle && !knows(*phase.domain, label))
            return;
        append(phase.prefix + label, item);
    }

    void helper(const QString &path, const QString &app)
    {
        const auto identifier = StartupScan::bundleIdentifier(path);
        if (!identifier || identifier->startsWith(QLatin1String("com.apple.")) || !knows(m_gui, *identifier))
            return;
        StartupItem item;
        item.label = *identifier;
        item.kind = StartupKind::loginItem;
        item.scope = StartupScope::appBundled;
        item.helperPath = path;
        item.program = path;
        item.schedule = QStringLiteral("oturum açılınca");
        item.runAtLoad = true;
        item.ownerAppPath = app;
        const StartupScan::State state = StartupScan::state(*identifier, m_gui.services, m_gui.disabled, false);
        item.state = state.state;
        item.pid = state.pid;
        append(QStringLiteral("gui:") + *identifier, item);
    }

    void append(const QString &key, const StartupItem &item)
    {
        if (m_keys.contains(key))
            return;
        m_keys.insert(key);
        items.append(item);
    }

    const LaunchdDomain &m_gui;
    const LaunchdDomain &m_system;
    StartupScan::Exists m_exists;
    StartupScan::Details *m_details = nullptr;
    std::optional<QList<DesktopEntry>> m_applications; // read once, when first needed
    QSet<QString> m_keys;
};

} // namespace

StartupRoots StartupRoots::forHome(const QString &home)
{
    StartupRoots roots;
    roots.userAgents = {joined(home, QStringLiteral("Library/LaunchAgents"))};
    roots.systemAgents = FileSystem::systemPath(QStringLiteral("/Library/LaunchAgents"));
    roots.systemDaemons = FileSystem::systemPath(QStringLiteral("/Library/LaunchDaemons"));
    roots.appDirs = {FileSystem::systemPath(QStringLiteral("/Applications")),
                     FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
                     joined(home, QStringLiteral("Applications"))};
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
                        const Exists &exists, Details *details)
{
    Scanner scanner(gui, system, exists ? exists : Exists([](const QString &path) { return fileExists(path); }),
                    details);
    for (const QString &folder : roots.userAgents)
        scanner.folder(folder, {StartupKind::agent, StartupScope::userAgent, &gui, QStringLiteral("gui:"), {}});
    scanner.folder(roots.systemAgents,
                   {StartupKind::agent, StartupScope::systemAgent, &gui, QStringLiteral("gui:"), {}});
    scanner.folder(roots.systemDaemons,
                   {StartupKind::daemon, StartupScope::systemDaemon, &system, QStringLiteral("sys:"), {}});
    for (const QString &app : apps(roots.appDirs))
        scanner.bundle(app);
    for (const Autostart::Entry &entry : Autostart::entries({roots.userAutostart, roots.systemAutostart}))
        scanner.autostart(entry, roots.desktops);
    if (!roots.userUnits.isEmpty())
        scanner.units(SystemdUnitSet::find(roots.userUnits, roots.userUnitsOwn, 2), true);
    if (!roots.systemUnits.isEmpty())
        scanner.units(SystemdUnitSet::find(roots.systemUnits, {}, 1), false);
    return scanner.items;
}

Source source(const StartupItem &item)
{
    if (!item.plistPath)
        return Source::launchd;
    if (item.plistPath->endsWith(QLatin1String(".desktop")))
        return Source::autostart;
    if (item.plistPath->endsWith(QLatin1String(".plist")))
        return Source::launchd;
    return item.kind == StartupKind::loginItem ? Source::launchd : Source::unit;
}

void markRunning(QList<StartupItem> &items, const ActiveUnits &userUnits, const ActiveUnits &systemUnits,
                 const ProgramPid &pidOf)
{
    for (StartupItem &item : items) {
        const Source from = source(item);
        if (from == Source::launchd || item.state == StartupState::disabled || item.state == StartupState::running)
            continue;
        if (from == Source::autostart && item.state != StartupState::loaded)
            continue; // switched off or not for this session: a process of the same program is not it
        std::optional<qint32> pid;
        const bool user = item.kind != StartupKind::daemon;
        const ActiveUnits &units = user ? userUnits : systemUnits;
        if (from == Source::unit) {
            // Another process of the same program is not the unit.
            if (!units) {
                if (item.state == StartupState::loaded)
                    item.state = StartupState::unknown;
                continue;
            }
            const auto it = units->constFind(item.label);
            if (it == units->constEnd())
                continue;
            static const QStringList unloadable{QStringLiteral("not-found"), QStringLiteral("bad-setting"),
                                                QStringLiteral("error")};
            if (unloadable.contains(it->loadState))
                item.state = StartupState::notLoaded;
            else if (it->active)
                pid = it->pid;
        } else if (item.program && item.program->startsWith(u'/') && pidOf) {
            pid = pidOf(*item.program, false);
        }
        if (pid) {
            item.state = StartupState::running;
            item.pid = *pid;
        }
    }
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
