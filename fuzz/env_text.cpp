// Text the environment page reads from outside: a .env file chosen for import, what a login
// shell prints for the capture, and /etc/paths with the files of /etc/paths.d.
#include "env/DotEnv.h"
#include "env/EnvSnapshot.h"
#include "env/PathAnalysis.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QList<EnvVar> imported = DotEnv::parse(text);
    (void)DotEnv::merge(imported, EnvConfig());
    (void)EnvSnapshot::parse(bytes);
    const QStringList entries = PathAnalysis::parsePathsFile(text);
    (void)PathAnalysis::items(entries, QStringLiteral("/home/x"), [](const QString &) { return false; });
    (void)PathAnalysis::effective(entries, entries, QStringLiteral("/home/x"));
    return 0;
}
