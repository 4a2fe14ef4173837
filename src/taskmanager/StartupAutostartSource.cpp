#include "taskmanager/StartupAutostartSource.h"

#include "platform/DesktopEntry.h"
#include "shared/FileExists.h"
#include "taskmanager/StartupAutostartSession.h"

namespace {

class AutostartScan
{
public:
    explicit AutostartScan(StartupSourceScan &scan) : m_scan(scan) {}

    void entry(const Autostart::Entry &found, const QStringList &desktops)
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
            m_scan.append(QStringLiteral("xdg:") + item.label, item);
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
            schedule +=
                QStringLiteral(" (") + entry.notShowIn.join(QStringLiteral(", ")) + QStringLiteral(" hariç)");
        item.schedule = schedule;
        const bool tryExecMissing = !entry.tryExec.isEmpty() && findExecutable(entry.tryExec).isEmpty();
        item.missingProgram = tryExecMissing || (item.program && item.program->startsWith(u'/') &&
                                                 !m_scan.exists(*item.program));
        item.otherDesktop = StartupAutostartSource::otherDesktop(entry, desktops);
        item.desktopWords = StartupAutostartSource::desktopWords(entry, desktops);
        const QString notStarting = StartupAutostartSource::notStarting(
            entry, desktops, [this](const QString &path) { return m_scan.exists(path); });
        if (found.switchedOff()) {
            item.state = StartupState::disabled;
        } else if (!notStarting.isEmpty()) {
            item.state = StartupState::off; // it would not start in this session
            item.notStarting = notStarting;
        } else {
            item.state = StartupState::loaded;
        }
        const std::optional<DesktopEntry> owner = ownerOf(entry);
        if (owner)
            item.ownerAppPath = owner->path;
        if (m_scan.details) {
            const QString name = owner && !owner->name.isEmpty() ? owner->name : entry.name;
            if (!name.isEmpty())
                m_scan.details->names.insert(item.id(), name);
            const QString icon = !entry.icon.isEmpty() ? entry.icon : owner ? owner->icon : QString();
            if (!icon.isEmpty())
                m_scan.details->icons.insert(item.id(), icon);
        }
        m_scan.append(QStringLiteral("xdg:") + item.label, item);
    }

private:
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

    StartupSourceScan &m_scan;
    std::optional<QList<DesktopEntry>> m_applications; // read once, when first needed
};

} // namespace

void StartupAutostartSource::scan(StartupSourceScan &scan) const
{
    AutostartScan autostart(scan);
    for (const Autostart::Entry &entry :
         Autostart::entries({scan.roots.userAutostart, scan.roots.systemAutostart}))
        autostart.entry(entry, scan.roots.desktops);
}

void StartupAutostartSource::findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const
{
    if (!queries.processes)
        return;
    StartupAutostartSession session(*queries.processes);
    markRunning(items, [&session](const StartupItem &item) { return session.pidOf(item); });
}

void StartupAutostartSource::markRunning(const QList<StartupItem *> &items, const EntryPid &entryPid)
{
    for (StartupItem *item : items) {
        if (item->state != StartupState::loaded)
            continue; // switched off or not for this session: a process of the same program is not it
        // The session, not a manager, starts it, and nothing links a process to it: only one this
        // session started with its very command line counts.
        if (!item->program || !item->program->startsWith(u'/') || !entryPid)
            continue;
        const std::optional<qint32> pid = entryPid(*item);
        if (!pid) {
            item->state = StartupState::unknown;
        } else if (*pid > 0) {
            item->state = StartupState::running;
            item->pid = *pid;
        }
    }
}

bool StartupAutostartSource::canSwitch(const StartupItem &item) const
{
    // The user's own copy switches a system entry for him alone: no administrator needed.
    return item.scope == StartupScope::userAgent || item.scope == StartupScope::systemAgent;
}

std::optional<QString> StartupAutostartSource::writeSwitch(const StartupItem &item, bool enable,
                                                           const Autostart::Folders &folders) const
{
    return Autostart::setEnabled(item.label + QStringLiteral(".desktop"), enable, folders);
}

namespace {

// Why an entry does not show in this desktop: the desktops of ours its NotShowIn names, else none
// (its OnlyShowIn leaves ours out); nothing when it shows here.
std::optional<QStringList> autostartKeptFrom(const DesktopEntry &entry, const QStringList &desktops)
{
    if (entry.showsIn(desktops))
        return std::nullopt;
    QStringList ours;
    for (const QString &name : entry.notShowIn) {
        if (desktops.contains(name))
            ours << name;
    }
    return ours;
}

} // namespace

QString StartupAutostartSource::desktopWords(const DesktopEntry &entry, const QStringList &desktops)
{
    const std::optional<QStringList> keptFrom = autostartKeptFrom(entry, desktops);
    if (!keptFrom)
        return {};
    if (!keptFrom->isEmpty())
        return keptFrom->join(QStringLiteral(", ")) + QStringLiteral(" hariç");
    return QStringLiteral("Yalnız ") + entry.onlyShowIn.join(QStringLiteral(", "));
}

QString StartupAutostartSource::notStarting(const DesktopEntry &entry, const QStringList &desktops,
                                            const std::function<bool(const QString &)> &exists)
{
    if (const QString elsewhere = otherDesktop(entry, desktops); !elsewhere.isEmpty())
        return elsewhere;
    if (!entry.tryExec.isEmpty() && findExecutable(entry.tryExec).isEmpty())
        return QStringLiteral("TryExec programı yok: ") + entry.tryExec;
    const auto lines = entry.commandLines({});
    if (!lines || lines->isEmpty() || lines->first().isEmpty())
        return QStringLiteral("Exec satırı okunamadı");
    if (const QString program = lines->first().first(); program.startsWith(u'/') && !exists(program))
        return QStringLiteral("program yok: ") + program;
    return {};
}

QString StartupAutostartSource::otherDesktop(const DesktopEntry &entry, const QStringList &desktops)
{
    const std::optional<QStringList> keptFrom = autostartKeptFrom(entry, desktops);
    if (!keptFrom)
        return {};
    if (!keptFrom->isEmpty())
        return keptFrom->join(QStringLiteral(", ")) + QStringLiteral(" masaüstünde başlamaz");
    return QStringLiteral("yalnız ") + entry.onlyShowIn.join(QStringLiteral(", ")) +
           QStringLiteral(" masaüstünde başlar");
}

std::optional<QString> StartupAutostartSource::readBack(const StartupItem &item, bool enable,
                                                        const Autostart::Folders &folders,
                                                        const QStringList &desktops) const
{
    const std::optional<Autostart::Entry> found = Autostart::find(item.label + QStringLiteral(".desktop"), folders);
    if (!enable) {
        // Gone, or a copy that says Hidden: the session starts nothing of it.
        if (!found || found->switchedOff())
            return std::nullopt;
        return QStringLiteral("girdi hâlâ açık");
    }
    if (!found)
        return QStringLiteral("girdi bulunamadı");
    if (!found->entry)
        return found->tooLarge ? std::nullopt : std::optional(QStringLiteral("girdi okunamadı"));
    if (found->switchedOff())
        return QStringLiteral("girdi hâlâ kapalı");
    // By the rules the scan says "Kapalı" with: what the session would skip is not on.
    if (const QString why = notStarting(*found->entry, desktops, &fileExists); !why.isEmpty())
        return why;
    return std::nullopt;
}

QString StartupAutostartSource::placeTitle(const StartupItem &item) const
{
    if (item.scope == StartupScope::userAgent)
        return QStringLiteral("Kullanıcının oturum öğesi (~/.config/autostart)");
    if (item.scope == StartupScope::systemAgent)
        return QStringLiteral("Bütün kullanıcılar için oturum öğesi (/etc/xdg/autostart)");
    return StartupSource::placeTitle(item);
}
