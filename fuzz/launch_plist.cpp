// A launch agent's or daemon's property list, as any program may have placed it.
#include "taskmanager/LaunchPlist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<LaunchPlist> plist = LaunchPlist::parse(bytes)) {
        (void)plist->scheduleText();
        if (plist->startInterval)
            (void)LaunchPlist::intervalText(*plist->startInterval);
    }
    return 0;
}
