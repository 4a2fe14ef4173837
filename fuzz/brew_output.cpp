// What Homebrew prints: "name version…" lines of its lists and the JSON of its casks.
#include "programs/BrewParse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)BrewParse::versions(QString::fromUtf8(bytes));
    const QList<CaskInfo> casks = BrewParse::casks(bytes);
    (void)BrewParse::caskToken(QStringLiteral("Firefox.app"), casks, {QStringLiteral("firefox")});
    return 0;
}
