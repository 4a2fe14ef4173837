// Property lists as they come from disk: our preferences, another program's, any bundle's Info.plist.
#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto value = PropertyList::parse(bytes))
        (void)PropertyList::toXml(*value);
    return 0;
}
