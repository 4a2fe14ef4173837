#pragma once

// Launch hook of "--files-open".
namespace FilesDebug {

void runOpenArgument();

} // namespace FilesDebug
