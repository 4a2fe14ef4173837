#pragma once

// Launch hook of "--sdk-selftest".
namespace SdkSelfTest {

void runIfRequested();

} // namespace SdkSelfTest
