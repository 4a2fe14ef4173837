#include "files/windows/FilesDebug.h"

namespace FilesDebug {

void runOpenArgument()
{
    // Nothing to do until the file manager exists.
}

} // namespace FilesDebug
