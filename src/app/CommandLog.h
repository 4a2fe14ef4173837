#pragma once

#include <QString>

// The log of every command URL the application accepted or refused.
namespace CommandLog {

inline const QString category = QStringLiteral("commands");

// One line to the system log (never redacted); also to standard error under "--log-commands".
void log(const QString &line);

bool logCommands();
void setLogCommands(bool on);
// Sets logCommands from the launch arguments; called once at start.
void applyLaunchArgs();

} // namespace CommandLog
