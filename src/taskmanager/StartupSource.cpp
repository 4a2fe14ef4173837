#include "taskmanager/StartupSource.h"

#include "taskmanager/StartupAutostartSource.h"
#include "taskmanager/StartupLaunchdSource.h"
#include "taskmanager/StartupUnitSource.h"

void StartupSourceScan::append(const QString &key, StartupItem item)
{
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    item.source = m_source;
    m_items.append(item);
}

void StartupSource::findRunning(const QList<StartupItem *> &, const StartupQueries &) const {}

std::optional<QString> StartupSource::runCommand(const StartupItem &, const StartupCommands::CommandLine &line,
                                                 const StartupQueries &queries) const
{
    return runLine(line, line.first(), std::nullopt, queries.switchTimeout, [](int status) { return status == 0; });
}

std::optional<QString> StartupSource::runLine(const StartupCommands::CommandLine &line, const QString &program,
                                              const std::optional<CommandRunner::Environment> &environment,
                                              double timeout, const std::function<bool(int status)> &succeeded)
{
    const CommandResult result = CommandRunner::run(program, line.mid(1), environment, std::nullopt, timeout);
    if (!result.timedOut && !result.failedToStart && succeeded(result.status))
        return std::nullopt;
    const QString detail = result.err.trimmed();
    return QStringList(line.mid(0, 3)).join(u' ') + QStringLiteral(": ") +
           (detail.isEmpty() ? QStringLiteral("çıkış ") + QString::number(result.status) : detail);
}

std::optional<QString> StartupSource::writeSwitch(const StartupItem &, bool, const Autostart::Folders &) const
{
    return std::nullopt;
}

QString StartupSource::placeTitle(const StartupItem &item) const
{
    return StartupScopes::title(item.scope);
}

namespace StartupSources {

const QList<const StartupSource *> &all()
{
    // Never destroyed: a scan on its queue may still ask a source while the program ends, and the
    // list stays reachable to the end, so the leak check sees nothing lost.
    static const QList<const StartupSource *> *const sources = new QList<const StartupSource *>{
        new StartupLaunchdSource,
        new StartupAutostartSource,
        new StartupUnitSource,
    };
    return *sources;
}

const StartupSource &of(const StartupItem &item)
{
    return item.source ? *item.source : *all().first();
}

const StartupSource &named(const QString &name)
{
    for (const StartupSource *source : all())
        if (source->name() == name)
            return *source;
    return *all().first();
}

} // namespace StartupSources
