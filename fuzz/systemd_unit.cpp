// Unit files of the systemd folders, which packages and the user place.
#include "platform/SystemdUnits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)SystemdUnit::parse(bytes);
    const QString text = QString::fromUtf8(bytes);
    (void)SystemdUnit::timeSpan(text);
    (void)SystemdUnit::splitCommand(text);
    return 0;
}
