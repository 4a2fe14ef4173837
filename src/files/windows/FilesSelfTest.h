#pragma once

// Launch hook of "--files-selftest".
namespace FilesSelfTest {

void runIfRequested();

} // namespace FilesSelfTest
