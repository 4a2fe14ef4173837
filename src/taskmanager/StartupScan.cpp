#include "taskmanager/StartupScan.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"
#include "shared/FileExists.h"
#include "taskmanager/LaunchPlist.h"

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
    Scanner(const LaunchdDomain &gui, const LaunchdDomain &system, StartupScan::Exists exists)
        : m_gui(gui), m_system(system), m_exists(std::move(exists))
    {
    }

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

    QList<StartupItem> items;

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
    return roots;
}

namespace StartupScan {

QList<StartupItem> scan(const StartupRoots &roots, const LaunchdDomain &gui, const LaunchdDomain &system,
                        const Exists &exists)
{
    Scanner scanner(gui, system, exists ? exists : Exists([](const QString &path) { return fileExists(path); }));
    for (const QString &folder : roots.userAgents)
        scanner.folder(folder, {StartupKind::agent, StartupScope::userAgent, &gui, QStringLiteral("gui:"), {}});
    scanner.folder(roots.systemAgents,
                   {StartupKind::agent, StartupScope::systemAgent, &gui, QStringLiteral("gui:"), {}});
    scanner.folder(roots.systemDaemons,
                   {StartupKind::daemon, StartupScope::systemDaemon, &system, QStringLiteral("sys:"), {}});
    for (const QString &app : apps(roots.appDirs))
        scanner.bundle(app);
    return scanner.items;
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
