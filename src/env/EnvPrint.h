#pragma once

#include "env/SystemPath.h"

#include <QMap>
#include <QStringList>
#include <functional>

class EnvStore;

// "--env-print": the entries of the system PATH, current and applications views, one per line.
namespace EnvPrint {

// "<folder>\t<file>" per folder.
QStringList systemLines(const QList<SystemPath::Entry> &entries);
// "NAME=value" per variable, by name; a line break or tab in a value is written as "\n" or "\t"
// so that each variable stays one line.
QStringList variableLines(const QMap<QString, QString> &variables);

// Prints what the flag asks for and ends the program (status 2 for a value it does not know).
// `store` gives the program's store, built only for the views that read it.
void runIfRequested(const std::function<EnvStore &()> &store);

} // namespace EnvPrint
