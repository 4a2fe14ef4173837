// The window switcher's stored options.
#include "switcher/AltTabOptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)AltTabOptions::decode(bytes);
    return 0;
}
