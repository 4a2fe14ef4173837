#pragma once

// Launch hook of "--startup-selftest".
namespace StartupSelfTest {

void runFromCommandLine();

} // namespace StartupSelfTest
