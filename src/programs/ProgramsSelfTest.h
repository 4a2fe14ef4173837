#pragma once

#include "programs/ProgramsTab.h"

class ProgramsStore;

#include <QString>
#include <functional>
#include <optional>

// Launch hooks of the programs subsystem: "--programs-selftest" (a scripted uninstall and orphan
// removal on test roots), "--programs-orphans-print", and the page's "--programs-tab" and
// "--programs-uninstall".
namespace ProgramsSelfTest {

// Starts the orphan listing or the scenario when their flag is given; both end the process.
// `store` gives the store of the process, and is called only then.
void runFromCommandLine(const std::function<ProgramsStore &()> &store);

ProgramsTab launchTab();
std::optional<QString> launchUninstallBundleID();

// "[programs-selftest] TEXT" on standard output, flushed.
void log(const QString &text);

// Tests: how the process ends (default: std::exit after flushing).
void setExitHandler(std::function<void(int status)> handler);

// The Swift-style list literal of the failure line: ["a", "b\"c"].
QString listLiteral(const QStringList &items);

} // namespace ProgramsSelfTest
