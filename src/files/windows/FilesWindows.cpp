#include "files/windows/FilesWindows.h"

FilesWindows &FilesWindows::shared()
{
    static FilesWindows *registry = new FilesWindows;
    return *registry;
}

void FilesWindows::openNew()
{
    // The file-manager window is not built yet.
}

void FilesWindows::closeAll() {}

bool FilesWindows::hasWindows() const
{
    return false;
}
