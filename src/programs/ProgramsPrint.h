#pragma once

#include "programs/ProgramInfo.h"

#include <QStringList>

// "--programs-print": one scan of the applications (under "--programs-root" when given), one
// tab-separated line per application: name, identifier, source, package, version ("-" when none).
namespace ProgramsPrint {

QStringList lines(const QList<ProgramInfo> &apps);
// Prints and ends the process with status 0 when the flag is given; returns at once otherwise.
void runIfRequested();

} // namespace ProgramsPrint
