#include "taskmanager/StartupLaunchdSource.h"

#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"
#include "taskmanager/LaunchPlist.h"

#include <QFileInfo>

namespace {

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

class LaunchdScan
{
public:
    LaunchdScan(StartupSourceScan &scan, const LaunchdDomain &gui, const LaunchdDomain &system)
        : m_scan(scan), m_gui(gui), m_system(system)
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
        for (const QString &name : StartupScan::sortedNames(loginItems)) {
            if (name.endsWith(QLatin1String(".app")))
                helper(StartupScan::joined(loginItems, name), app);
        }
    }

private:
    void file(const QString &path, const Phase &phase)
    {
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(path, StartupScan::fileLimit, SettingsFile::Links::follow);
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
                item.program && item.program->startsWith(u'/') && !m_scan.exists(*item.program);
            disabledKey = plist->disabledKey;
        }
        item.ownerAppPath = phase.bundle ? phase.bundle : StartupScan::ownerApp(item.program);
        const StartupScan::State state =
            StartupScan::state(label, phase.domain->services, phase.domain->disabled, disabledKey);
        item.state = state.state;
        item.pid = state.pid;
        if (phase.bundle && !knows(*phase.domain, label))
            return;
        m_scan.append(phase.prefix + label, item);
    }

    void helper(const QString &path, const QString &app)
    {
        const auto identifier = StartupScan::bundleIdentifier(path);
        if (!identifier || identifier->startsWith(QLatin1String("com.apple.")) ||
            !knows(m_gui, *identifier))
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
        const StartupScan::State state =
            StartupScan::state(*identifier, m_gui.services, m_gui.disabled, false);
        item.state = state.state;
        item.pid = state.pid;
        m_scan.append(QStringLiteral("gui:") + *identifier, item);
    }

    StartupSourceScan &m_scan;
    const LaunchdDomain &m_gui;
    const LaunchdDomain &m_system;
};

} // namespace

void StartupLaunchdSource::scan(StartupSourceScan &scan) const
{
    // launchd's word on each job, asked now where the scan may ask.
    const LaunchdDomain gui = scan.queries ? printDomain(StartupCommands::guiDomain(scan.queries->uid),
                                                         scan.queries->printTimeout)
                                           : scan.gui;
    const LaunchdDomain system =
        scan.queries ? printDomain(QStringLiteral("system"), scan.queries->printTimeout) : scan.system;
    LaunchdScan launchd(scan, gui, system);
    const StartupRoots &roots = scan.roots;
    for (const QString &folder : roots.userAgents)
        launchd.folder(folder, {StartupKind::agent, StartupScope::userAgent, &gui, QStringLiteral("gui:"), {}});
    launchd.folder(roots.systemAgents,
                   {StartupKind::agent, StartupScope::systemAgent, &gui, QStringLiteral("gui:"), {}});
    launchd.folder(roots.systemDaemons,
                   {StartupKind::daemon, StartupScope::systemDaemon, &system, QStringLiteral("sys:"), {}});
    for (const QString &app : StartupScan::apps(roots.appDirs))
        launchd.bundle(app);
}

bool StartupLaunchdSource::canSwitch(const StartupItem &item) const
{
    return item.scope == StartupScope::userAgent;
}

QList<StartupCommands::CommandLine> StartupLaunchdSource::commands(const StartupItem &item, bool enable,
                                                                   quint32 uid) const
{
    if (enable)
        return StartupCommands::enable(item.label, item.plistPath.value_or(QString()), uid);
    return StartupCommands::disable(item.label, uid);
}

std::optional<QString> StartupLaunchdSource::runCommand(const StartupItem &item,
                                                        const StartupCommands::CommandLine &line,
                                                        const StartupQueries &queries) const
{
    return runLine(line, ToolPaths::path(QStringLiteral("launchctl")), std::nullopt, queries.switchTimeout,
                   [&](int status) {
                       if (StartupCommands::succeeded(line, status))
                           return true;
                       // 5 is launchctl's generic failure: it counts only when the job is loaded now.
                       return StartupCommands::isGenericBootstrapFailure(line, status) &&
                              printDomain(StartupCommands::guiDomain(queries.uid), queries.printTimeout)
                                  .services.contains(item.label);
                   });
}

LaunchdDomain StartupLaunchdSource::printDomain(const QString &domain, double timeout)
{
    // No launchd here unless a stand-in is pointed at: nothing to start twice per scan.
    const QString launchctl = ToolPaths::path(QStringLiteral("launchctl"));
    if (const QFileInfo tool(launchctl); !tool.isFile() || !tool.isExecutable())
        return {};
    const CommandResult result = CommandRunner::run(launchctl, {QStringLiteral("print"), domain}, std::nullopt,
                                                    std::nullopt, timeout);
    return LaunchdDomain::parse(result.out);
}
