#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Runs a tool (no shell, our environment and working folder inherited), waits for it to end and
// returns what it wrote to standard output, decoded as UTF-8 with invalid bytes replaced. Standard
// error is discarded and the exit status ignored. A tool that cannot be started gives "".
// Blocks the calling thread: call it from a background queue.
//
// A tool that has not ended within `timeout` seconds is ended (its whole process group) and the
// call gives "", so a hung tool cannot hold a worker for ever; every caller already reads "" as
// "no answer".
inline constexpr double kRunCapturingOutputTimeout = 30.0;
// The output is returned whole up to this many bytes. A tool that writes more is ended there, and
// what it wrote up to its last whole line within the cap is returned, with a note in the log.
inline constexpr qsizetype kRunCapturingOutputCap = 16 * 1024 * 1024;

QString runCapturingOutput(const QString &path, const QStringList &arguments,
                           double timeout = kRunCapturingOutputTimeout);
