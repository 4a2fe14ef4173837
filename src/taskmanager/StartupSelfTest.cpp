#include "taskmanager/StartupSelfTest.h"

namespace StartupSelfTest {

void runFromCommandLine()
{
    // Nothing to do until this subsystem is built.
}

} // namespace StartupSelfTest
