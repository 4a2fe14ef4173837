#pragma once

#include "platform/LaunchFlag.h"

#include <QString>
#include <QStringList>
#include <optional>

// The process's launch arguments, replaceable so tests can pose as any launch.
// Flags are exact arguments; a flag's values are the arguments after its first occurrence. Only
// rows of the flag table are read: a flag needs its row before anything can ask for it.
namespace LaunchArgs {

QStringList all();
void set(const QStringList &arguments); // the first element is the program, as in argv

bool has(const LaunchFlag &flag);
// The `flag.count` arguments after the flag; nullopt when it is absent or short of them.
std::optional<QStringList> values(const LaunchFlag &flag);
// The first of them.
std::optional<QString> value(const LaunchFlag &flag);

} // namespace LaunchArgs
