#include "files/windows/FilesKeyTest.h"

namespace FilesKeyTest {

void runIfRequested()
{
    // Nothing to do until the file manager exists.
}

} // namespace FilesKeyTest
