#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace TestSupport {

// Whether a process has ended: no such process, or a zombie that whoever adopted it has not
// reaped yet (dead either way).
inline bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace TestSupport
