#include "taskmanager/StartupAutostartSession.h"

#include <QFileInfo>

namespace {

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

bool sameProgram(const QString &word, const QString &executable, const StartupItem &item)
{
    if (item.arguments.isEmpty())
        return false;
    const QString &written = item.arguments.first();
    if (word == written || (item.program && word == *item.program))
        return true;
    // A process may rename its first word; its executable still tells.
    return !executable.isEmpty() && item.program && canonical(executable) == canonical(*item.program);
}

// The "session-N.scope" logind puts a login's processes in; empty outside one.
QString loginScope(const QString &cgroup)
{
    for (const QString &part : cgroup.split(u'/', Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String("session-")) && part.endsWith(QLatin1String(".scope")))
            return part;
    return {};
}

} // namespace

QString StartupAutostartSession::autostartUnit(const QString &entryName)
{
    // systemd's escaping of a unit name: "/" becomes "-", and anything but letters, digits, ":",
    // "_" and "." (a leading "." too) becomes "\xNN".
    QString escaped;
    const QByteArray bytes = entryName.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == ':' || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            escaped += u'-';
        else if (plain)
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("app-") + escaped + QStringLiteral("@autostart.service");
}

std::optional<bool> StartupAutostartSession::sameSession(const ProcessTable::Session &a,
                                                         const ProcessTable::Session &b)
{
    if (a.audit && b.audit)
        return *a.audit == *b.audit;
    const QString scopeA = loginScope(a.cgroup);
    const QString scopeB = loginScope(b.cgroup);
    if (!scopeA.isEmpty() && !scopeB.isEmpty())
        return scopeA == scopeB;
    return std::nullopt;
}

bool StartupAutostartSession::runsCommand(const QStringList &argv, const QString &executable,
                                          const StartupItem &item)
{
    if (argv.isEmpty() || item.arguments.isEmpty())
        return false;
    const QStringList rest = item.arguments.mid(1);
    if (argv.mid(1) == rest && sameProgram(argv.first(), executable, item))
        return true;
    // A script: its interpreter runs with the script's path as first argument.
    return argv.size() >= 2 && argv.mid(2) == rest && sameProgram(argv.at(1), QString(), item);
}

void StartupAutostartSession::read()
{
    m_read = true;
    const quint32 uid = m_table.currentUid();
    m_own = m_table.session(m_table.currentPid());
    for (const qint32 pid : m_table.allPids()) {
        const auto info = m_table.shortInfo(pid);
        if (!info || info->uid != uid || pid == m_table.currentPid())
            continue;
        const auto argv = m_table.arguments(pid);
        if (!argv)
            continue;
        Proc proc;
        proc.pid = pid;
        proc.executable = m_table.executablePath(pid).value_or(QString());
        proc.argv = *argv;
        proc.session = m_table.session(pid).value_or(ProcessTable::Session{});
        m_procs.append(proc);
    }
}

std::optional<qint32> StartupAutostartSession::pidOf(const StartupItem &item)
{
    if (!m_read)
        read();
    // The unit systemd made of this very entry: whatever runs in it is the entry's.
    const QString unit = QStringLiteral("/") + autostartUnit(item.label);
    qint32 inUnit = 0;
    for (const Proc &proc : std::as_const(m_procs)) {
        if (!proc.session.cgroup.endsWith(unit))
            continue;
        if (runsCommand(proc.argv, proc.executable, item))
            return proc.pid;
        if (inUnit == 0)
            inUnit = proc.pid;
    }
    if (inUnit != 0)
        return inUnit;
    bool untold = false;
    for (const Proc &proc : std::as_const(m_procs)) {
        if (!runsCommand(proc.argv, proc.executable, item))
            continue;
        const std::optional<bool> same = m_own ? sameSession(*m_own, proc.session) : std::nullopt;
        if (!same)
            untold = true;
        else if (*same)
            return proc.pid;
    }
    return untold ? std::nullopt : std::optional<qint32>(0);
}
