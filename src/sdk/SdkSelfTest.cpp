#include "sdk/SdkSelfTest.h"

namespace SdkSelfTest {

void runIfRequested()
{
    // Nothing to do until this subsystem is built.
}

} // namespace SdkSelfTest
