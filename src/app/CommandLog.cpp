#include "app/CommandLog.h"

#include "app/AppFlags.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"

namespace CommandLog {

void log(const QString &line)
{
    Log::notice(category, line);
}

bool logCommands()
{
    return Log::echoesToStderr(category);
}

void setLogCommands(bool on)
{
    Log::setEchoToStderr(category, on);
}

void applyLaunchArgs()
{
    setLogCommands(LaunchArgs::has(AppFlags::logCommands));
}

} // namespace CommandLog
