// An alias file's bytes, as anyone may write them.
#include "platform/AliasFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)FileSystem::parseAlias(bytes);
    return 0;
}
