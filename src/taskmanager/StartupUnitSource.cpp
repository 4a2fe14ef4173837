#include "taskmanager/StartupUnitSource.h"

#include "platform/FileSystem.h"
#include "platform/RunCapturingOutput.h"
#include "platform/SettingsFile.h"
#include "platform/SystemdUnits.h"
#include "platform/ToolPaths.h"
#include "taskmanager/LaunchPlist.h"

#include <QFile>
#include <sys/stat.h>

namespace {

std::optional<SystemdUnit> readUnit(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(*path, StartupScan::fileLimit, SettingsFile::Links::follow);
    return read.state == SettingsFile::State::read ? SystemdUnit::parse(read.bytes) : std::nullopt;
}

// What a unit that starts a service is, in the row's words; nothing for a service.
QString typeWord(const QString &suffix)
{
    if (suffix == QLatin1String(".socket"))
        return QStringLiteral("soket");
    if (suffix == QLatin1String(".timer"))
        return QStringLiteral("zamanlayıcı");
    if (suffix == QLatin1String(".path"))
        return QStringLiteral("yol izleme");
    return {};
}

void addUnit(StartupSourceScan &scan, const SystemdUnitSet::Found &found, const SystemdUnitSet &set,
             bool user)
{
    StartupItem item;
    item.label = found.name;
    item.kind = user ? StartupKind::agent : StartupKind::daemon;
    item.scope = !user       ? StartupScope::systemDaemon
                 : found.own ? StartupScope::userAgent
                             : StartupScope::systemAgent;
    item.plistPath = found.file ? found.file : found.maskPath;
    const std::optional<SystemdUnit> unit = readUnit(found.file);
    if (!unit) {
        item.invalid = !found.maskPath; // a mask alone is no broken file
    } else {
        // A timer, socket or path unit starts a service: its program is that service's.
        std::optional<SystemdUnit> service = unit;
        const QString suffix = found.name.mid(found.name.lastIndexOf(u'.'));
        if (suffix != QLatin1String(".service")) {
            const QString triggered = unit->unit.isEmpty()
                                          ? found.name.chopped(suffix.size()) + QStringLiteral(".service")
                                          : unit->unit;
            service =
                readUnit(set.files.contains(triggered) ? std::optional<QString>(set.files.value(triggered))
                                                       : std::nullopt);
        }
        if (service && !service->execStart.isEmpty()) {
            item.arguments = service->execStart;
            item.program = service->execStart.first();
        }
        LaunchPlist when;
        static const QStringList triggerTargets{QStringLiteral("timers.target"),
                                                QStringLiteral("sockets.target"),
                                                QStringLiteral("paths.target")};
        bool byTarget = false;
        for (const QString &target : found.targets)
            byTarget =
                byTarget || (target.endsWith(QLatin1String(".target")) && !triggerTargets.contains(target));
        when.runAtLoad = suffix == QLatin1String(".timer") ? unit->atBoot : byTarget;
        // The system's manager starts its units at boot; the user's at the user's login.
        when.atBoot = !user;
        when.keepAlive = service && service->restarts;
        when.startInterval = unit->interval;
        when.calendar = unit->calendar;
        when.watchPaths = unit->watchesPaths;
        item.schedule = when.scheduleText();
        item.runAtLoad = when.runAtLoad;
        item.atBoot = when.atBoot;
        item.keepAlive = when.keepAlive;
        item.missingProgram = item.program && item.program->startsWith(u'/') && !scan.exists(*item.program);
        if (scan.details && !unit->description.isEmpty()) {
            // A socket or timer often has its service's description: the type tells the two rows apart.
            QString name = SystemdUnit::expandSpecifiers(unit->description, found.name);
            if (const QString type = typeWord(suffix); !type.isEmpty())
                name += QStringLiteral(" (") + type + u')';
            scan.details->names.insert(item.id(), name);
        }
    }
    item.state = found.maskPath  ? StartupState::disabled
                 : found.enabled ? StartupState::loaded
                                 : StartupState::off;
    scan.append((user ? QStringLiteral("user:") : QStringLiteral("system:")) + item.label, item);
}

void addUnits(StartupSourceScan &scan, const SystemdUnitSet &set, bool user)
{
    for (const SystemdUnitSet::Found &found : set.units)
        addUnit(scan, found, set, user);
}

// What each unit of the user's manager (`user`) or of the system's says, asked in one run.
StartupUnitSource::ActiveUnits activeUnits(const QList<StartupItem *> &items, bool user, double timeout)
{
    if (!(user ? StartupUnitSource::userManagerAnswers() : StartupUnitSource::systemManagerAnswers()))
        return std::nullopt;
    QStringList names;
    for (const StartupItem *item : items)
        if ((item->kind == StartupKind::daemon) != user)
            names << item->label;
    if (names.isEmpty())
        return QHash<QString, StartupUnitSource::UnitStatus>();
    QStringList arguments;
    if (user)
        arguments << QStringLiteral("--user");
    arguments << QStringLiteral("show") << QStringLiteral("--property=Id,LoadState,ActiveState,MainPID")
              << QStringLiteral("--") << names;
    const QString out = runCapturingOutput(ToolPaths::path(QStringLiteral("systemctl")), arguments, timeout);
    // No answer after all: as without a manager.
    if (out.trimmed().isEmpty())
        return std::nullopt;
    return StartupUnitSource::parseStatus(out);
}

} // namespace

void StartupUnitSource::scan(StartupSourceScan &scan) const
{
    const StartupRoots &roots = scan.roots;
    if (!roots.userUnits.isEmpty())
        addUnits(scan, SystemdUnitSet::find(roots.userUnits, roots.userUnitsOwn, 2), true);
    if (!roots.systemUnits.isEmpty())
        addUnits(scan, SystemdUnitSet::find(roots.systemUnits, {}, 1), false);
}

void StartupUnitSource::findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const
{
    markRunning(items, activeUnits(items, true, queries.printTimeout),
                activeUnits(items, false, queries.printTimeout));
}

void StartupUnitSource::markRunning(const QList<StartupItem *> &items, const ActiveUnits &userUnits,
                                    const ActiveUnits &systemUnits)
{
    static const QStringList unloadable{QStringLiteral("not-found"), QStringLiteral("bad-setting"),
                                        QStringLiteral("error")};
    for (StartupItem *item : items) {
        // The unit's manager alone tells: another process of the same program is not the unit.
        const ActiveUnits &units = item->kind != StartupKind::daemon ? userUnits : systemUnits;
        if (!units) {
            if (item->state == StartupState::loaded)
                item->state = StartupState::unknown;
            continue;
        }
        const auto it = units->constFind(item->label);
        if (it == units->constEnd())
            continue;
        if (unloadable.contains(it->loadState)) {
            item->state = StartupState::notLoaded;
        } else if (it->active) {
            item->state = StartupState::running;
            item->pid = it->pid;
        }
    }
}

QHash<QString, StartupUnitSource::UnitStatus> StartupUnitSource::parseStatus(const QString &out)
{
    QHash<QString, UnitStatus> units;
    QString id;
    QString state;
    QString load;
    qint32 pid = 0;
    auto flush = [&] {
        const bool active = state == QLatin1String("active") || state == QLatin1String("reloading") ||
                            state == QLatin1String("activating");
        if (!id.isEmpty())
            units.insert(id, {load, active, active ? pid : 0});
        id.clear();
        state.clear();
        load.clear();
        pid = 0;
    };
    for (const QString &line : out.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        if (line.startsWith(QLatin1String("Id=")))
            id = line.mid(3).trimmed();
        else if (line.startsWith(QLatin1String("ActiveState=")))
            state = line.mid(12).trimmed();
        else if (line.startsWith(QLatin1String("LoadState=")))
            load = line.mid(10).trimmed();
        else if (line.startsWith(QLatin1String("MainPID=")))
            pid = line.mid(8).trimmed().toInt();
    }
    flush();
    return units;
}

bool StartupUnitSource::canSwitch(const StartupItem &item) const
{
    return item.scope == StartupScope::userAgent && item.kind == StartupKind::agent;
}

QList<StartupCommands::CommandLine> StartupUnitSource::commands(const StartupItem &item, bool enable,
                                                                quint32) const
{
    // Without a manager nothing can start or stop now: only the link changes.
    const bool now = userManagerAnswers();
    return enable ? StartupCommands::unitEnable(item.label, item.state == StartupState::disabled, now)
                  : StartupCommands::unitDisable(item.label, now);
}

std::optional<QString> StartupUnitSource::runCommand(const StartupItem &, const StartupCommands::CommandLine &line,
                                                     const StartupQueries &queries) const
{
    // systemctl finds the user's manager through these; the runner's clean environment lacks them.
    CommandRunner::Environment env = CommandRunner::environment();
    for (const char *name : {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    // Then systemctl changes the links itself rather than asking a manager that is not there.
    if (switchWaitsForLogin())
        env.insert(QStringLiteral("SYSTEMCTL_INSTALL_CLIENT_SIDE"), QStringLiteral("1"));
    return runLine(line, ToolPaths::path(QStringLiteral("systemctl")), env, queries.switchTimeout,
                   [&line](int status) { return StartupCommands::succeeded(line, status); });
}

QString StartupUnitSource::placeTitle(const StartupItem &item) const
{
    if (item.scope == StartupScope::userAgent)
        return QStringLiteral("Kullanıcının systemd birimi (~/.config/systemd/user)");
    if (item.scope == StartupScope::systemAgent)
        return QStringLiteral("Bütün kullanıcılar için systemd birimi (/etc/systemd/user)");
    if (item.scope == StartupScope::systemDaemon)
        return QStringLiteral("Sistem servisi (/etc/systemd/system)");
    return StartupSource::placeTitle(item);
}

bool StartupUnitSource::userManagerAnswers()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(runtime + QStringLiteral("/systemd/private")).constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

bool StartupUnitSource::systemManagerAnswers()
{
    return FileSystem::isDirectory(FileSystem::systemPath(QStringLiteral("/run/systemd/system")));
}
