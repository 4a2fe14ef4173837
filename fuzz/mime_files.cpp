// The shared MIME database's files as the program reads them; the user's own folder of the
// database (~/.local/share/mime) can hold any of them.
#include "platform/ContentTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)ContentTypes::patternsOfTypeFile(bytes);
    (void)ContentTypes::aliasedType(bytes, QStringLiteral("text/x-eski"));
    (void)ContentTypes::aliasedType(bytes, QString());
    (void)ContentTypes::dotlessPatterns(bytes);
    return 0;
}
