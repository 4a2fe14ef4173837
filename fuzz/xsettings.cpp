// The XSETTINGS manager's property, as another program writes it.
#include "platform/XSettings.h"

#include "platform/ReduceMotion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)ReduceMotion::fromXSettings(XSettings::parse(bytes));
    return 0;
}
