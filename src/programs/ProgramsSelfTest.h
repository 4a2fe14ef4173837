#pragma once

// Launch hook of "--programs-orphans-print" and "--programs-selftest".
namespace ProgramsSelfTest {

void runFromCommandLine();

} // namespace ProgramsSelfTest
