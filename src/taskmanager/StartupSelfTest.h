#pragma once

#include "taskmanager/StartupItem.h"

#include <QString>
#include <functional>
#include <optional>

class StartupStore;

// "--startup-selftest" (with "--startup-extra"): scans, disables the first test agent through the
// store, enables it again and ends the process: 0 passed, 1 failed or no test agent, 2 without
// an extra folder. One "[startup-selftest] " line per step on standard output.
namespace StartupSelfTest {

// Whether the command line asks for the self-test.
bool requested();
// The self-test on the store; ends the process.
void runFromCommandLine(StartupStore &store);

void log(const QString &text);
// Runs `then` once `condition` holds, checking on the main queue every 0.1 s.
void wait(std::function<bool()> condition, std::function<void()> then);
std::optional<StartupItem> firstTestItem(const StartupStore &store);

} // namespace StartupSelfTest
