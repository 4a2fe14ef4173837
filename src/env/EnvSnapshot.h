#pragma once

#include "env/EnvConfig.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

// What a login shell prints when asked for its environment: noise, then a line feed, the marker,
// a line feed and `env -0` output.
namespace EnvSnapshot {

extern const QString beginMarker;
const QSet<QString> &systemNames();

QMap<QString, QString> parse(const QByteArray &bytes);
EnvSource source(const QString &name, const QSet<QString> &mine);

} // namespace EnvSnapshot
