#pragma once

#include "env/EnvConfig.h"

#include <QList>
#include <QString>

// The ".env" format: read from project files, written as an export of the user's variables.
namespace DotEnv {

extern const QString heading;

QList<EnvVar> parse(const QString &text);
QString emit(const EnvConfig &config);
// A PATH variable adds its folders to `path`; any other replaces the value of the same name or is appended.
EnvConfig merge(const QList<EnvVar> &imported, EnvConfig config);

} // namespace DotEnv
