#include "platform/SystemInfo.h"

#include "platform/SystemVersion.h"

#include <QFile>
#include <QMutex>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

QMutex g_infoMutex;
std::optional<bool> g_appleSilicon;
std::optional<QString> g_accountShell;
std::optional<SystemInfo::Volume> g_volume;

const passwd *sysInfoAccountRecord()
{
    return ::getpwuid(::getuid());
}

// File systems that fold case in names; every other one tells "A" from "a".
bool sysInfoFoldsCase(long type)
{
    switch (static_cast<unsigned long>(type)) {
    case 0x4d44UL:     // FAT
    case 0x2011BAB0UL: // exFAT
    case 0x5346544eUL: // NTFS
    case 0x7366746eUL: // NTFS (ntfs3)
    case 0x517BUL:     // SMB
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
        return true;
    default:
        return false;
    }
}

} // namespace

namespace SystemInfo {

OsVersion osVersion()
{
    return {SystemVersion::major(), 0, 0};
}

bool appleSilicon()
{
    {
        QMutexLocker lock(&g_infoMutex);
        if (g_appleSilicon)
            return *g_appleSilicon;
    }
    utsname name{};
    if (::uname(&name) != 0)
        return false;
    const QByteArray machine(name.machine);
    return machine == "aarch64" || machine == "arm64";
}

void setAppleSilicon(std::optional<bool> value)
{
    QMutexLocker lock(&g_infoMutex);
    g_appleSilicon = value;
}

QString accountName()
{
    const passwd *pw = sysInfoAccountRecord();
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString accountShell()
{
    {
        QMutexLocker lock(&g_infoMutex);
        if (g_accountShell)
            return *g_accountShell;
    }
    const passwd *pw = sysInfoAccountRecord();
    return pw && pw->pw_shell ? QString::fromLocal8Bit(pw->pw_shell) : QString();
}

void setAccountShell(std::optional<QString> shell)
{
    QMutexLocker lock(&g_infoMutex);
    g_accountShell = std::move(shell);
}

Volume volume(const QString &path)
{
    {
        QMutexLocker lock(&g_infoMutex);
        if (g_volume)
            return *g_volume;
    }
    const QByteArray native = QFile::encodeName(path);
    struct statvfs space
    {
    };
    struct statfs kind
    {
    };
    if (::statvfs(native.constData(), &space) != 0 || ::statfs(native.constData(), &kind) != 0)
        return {};
    const auto bytes = [&space](fsblkcnt_t blocks) {
        return static_cast<qint64>(blocks) * static_cast<qint64>(space.f_frsize);
    };
    return {bytes(space.f_bavail), bytes(space.f_blocks), !sysInfoFoldsCase(static_cast<long>(kind.f_type))};
}

void setVolume(std::optional<Volume> value)
{
    QMutexLocker lock(&g_infoMutex);
    g_volume = std::move(value);
}

std::optional<bool> gatekeeperEnabled()
{
    return std::nullopt;
}

void reset()
{
    QMutexLocker lock(&g_infoMutex);
    g_appleSilicon.reset();
    g_accountShell.reset();
    g_volume.reset();
}

} // namespace SystemInfo
