#pragma once

#include "platform/ProcessTable.h"
#include "taskmanager/StartupItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Which process, if any, this login session started from an autostart entry. Nothing in the
// entry names its process: only a process of ours that runs the Exec line's program with its
// arguments, in this session, is taken for it — or one in the unit systemd made of that entry
// ("app-<name>@autostart.service"). Reads the table once, when first asked.
class StartupAutostartSession
{
public:
    explicit StartupAutostartSession(ProcessTable &table) : m_table(table) {}

    // The pid the entry runs as; 0 when none of this session does; nullopt when a process could
    // be it but which session it belongs to cannot be told.
    std::optional<qint32> pidOf(const StartupItem &item);

    // systemd's name for a unit made of an entry: "app-", the escaped name, "@autostart.service".
    static QString autostartUnit(const QString &entryName);
    // Whether two processes are of one login session: by their audit sessions when both have
    // one, else by the cgroup's "session-N.scope" when both lie in one; nullopt when neither tells.
    static std::optional<bool> sameSession(const ProcessTable::Session &a, const ProcessTable::Session &b);
    // Whether a process's arguments (and executable) are the entry's Exec line: the same
    // program and the same arguments after it, run directly or by an interpreter.
    static bool runsCommand(const QStringList &argv, const QString &executable, const StartupItem &item);

private:
    struct Proc
    {
        qint32 pid = 0;
        QString executable;
        QStringList argv;
        ProcessTable::Session session;
    };
    void read();

    ProcessTable &m_table;
    bool m_read = false;
    std::optional<ProcessTable::Session> m_own;
    QList<Proc> m_procs; // ours, with arguments, in the kernel's order
};
