// Property lists in the old text form, as launchd jobs written by hand or by old tools come.
#include "platform/PropertyList.h"
#include "platform/PropertyListReader.h"
#include "taskmanager/LaunchPlist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto value = PropertyListReader::readText(bytes))
        (void)PropertyList::toXml(*value);
    (void)LaunchPlist::parse(bytes);
    return 0;
}
