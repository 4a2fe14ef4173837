// A compiled schemas file and a dconf database, as GSettings keys are read from them; either may
// be any bytes another program left. The input holds both: the schemas, then after the line
// "--user--" the user's database (without it, the same bytes stand for both).
#include "platform/GSettingsFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray marker("\n--user--\n");
    const qsizetype at = bytes.indexOf(marker);
    const QByteArray schemas = at < 0 ? bytes : bytes.left(at);
    const QByteArray user = at < 0 ? bytes : bytes.mid(at + marker.size());
    for (const char *key : {"show-hidden", "sort-first", "mode", ".path", ""}) {
        (void)GSettingsFiles::fromBytes(schemas, user, QStringLiteral("org.example.files"),
                                        QLatin1String(key));
        (void)GSettingsFiles::fromBytes(schemas, std::nullopt, QStringLiteral("org.example.files"),
                                        QLatin1String(key));
    }
    (void)GSettingsFiles::fromBytes(schemas, user, QStringLiteral("org.example.moving"),
                                    QStringLiteral("show-hidden"));
    return 0;
}
