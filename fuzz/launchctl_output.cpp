// What launchctl prints for a domain, and the login items System Events answers with.
#include "taskmanager/LaunchdDomain.h"
#include "taskmanager/StartupStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)LaunchdDomain::parse(text);
    (void)StartupStore::legacyPairs(text);
    return 0;
}
