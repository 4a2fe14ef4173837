#include "programs/ProgramsSelfTest.h"

namespace ProgramsSelfTest {

void runFromCommandLine()
{
    // Nothing to do until this subsystem is built.
}

} // namespace ProgramsSelfTest
