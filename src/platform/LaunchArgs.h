#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process's launch arguments, replaceable so tests can pose as any launch.
// Flags are exact arguments; a flag's value is the argument after it.
namespace LaunchArgs {

QStringList all();
void set(const QStringList &arguments); // the first element is the program, as in argv

bool has(const QString &flag);
// The argument after `flag`; nullopt when the flag is absent or is last.
std::optional<QString> value(const QString &flag);
// The `count` arguments after `flag`; nullopt unless all are present.
std::optional<QStringList> values(const QString &flag, int count);

} // namespace LaunchArgs
