#include "files/engine/FileWindowRegistry.h"

namespace {
FileWindowRegistry *g_fileWindowRegistry = nullptr;
} // namespace

FileWindowRegistry *FileWindowRegistry::installed()
{
    return g_fileWindowRegistry;
}

void FileWindowRegistry::install(FileWindowRegistry *registry)
{
    g_fileWindowRegistry = registry;
}
