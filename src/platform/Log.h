#pragma once

#include <QString>

// The unified log's stand-in: syslog under a subsystem with a category in each line, plus
// standard error for the categories a launch flag asks to echo.
namespace Log {

void setSubsystem(const QString &subsystem);
void setEchoToStderr(const QString &category, bool on);
bool echoesToStderr(const QString &category);

void info(const QString &category, const QString &message);
// The unified log's default level: kept in the log, not just in debugging sessions.
void notice(const QString &category, const QString &message);
void error(const QString &category, const QString &message);
// An error the user must hear of even without a flag: logged, and written to standard error once.
void errorToStderr(const QString &category, const QString &message);

} // namespace Log
