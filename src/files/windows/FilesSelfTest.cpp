#include "files/windows/FilesSelfTest.h"

namespace FilesSelfTest {

void runIfRequested()
{
    // Nothing to do until the file manager exists.
}

} // namespace FilesSelfTest
