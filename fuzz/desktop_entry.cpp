// Text other programs and the user place in the XDG folders: desktop entries (applications,
// autostart), their Exec lines, and user-dirs.dirs.
#include "platform/Autostart.h"
#include "platform/DesktopEntry.h"
#include "platform/UserDirs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto entry = DesktopEntry::parse(bytes, QStringLiteral("/x/a.desktop"))) {
        (void)entry->commandLines({QStringLiteral("/tmp/a b"), QStringLiteral("/tmp/c")});
        (void)entry->showsIn({QStringLiteral("GNOME")});
    }
    (void)DesktopEntry::tokenizeExec(QString::fromUtf8(bytes));
    (void)Autostart::withKey(bytes, "Hidden", QByteArray("true"));
    (void)Autostart::withKey(bytes, "Hidden", std::nullopt);
    (void)UserDirs::parse(bytes, QStringLiteral("/home/x"));
    return 0;
}
