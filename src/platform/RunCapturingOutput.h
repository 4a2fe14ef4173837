#pragma once

#include <QString>
#include <QStringList>

// Runs a tool (no shell, our environment and working folder inherited), waits for it to end and
// returns what it wrote to standard output, decoded as UTF-8 with invalid bytes replaced. Standard
// error is discarded and the exit status ignored. A tool that cannot be started gives "".
// Blocks the calling thread: call it from a background queue.
//
// A tool that has not ended within `timeout` seconds is ended (its whole process group) and the
// call gives "", so a hung tool cannot hold a worker for ever; every caller already reads "" as
// "no answer". So does one whose output passes Process::outputCap: it is ended at that point.
inline constexpr double kRunCapturingOutputTimeout = 30.0;

QString runCapturingOutput(const QString &path, const QStringList &arguments,
                           double timeout = kRunCapturingOutputTimeout);
