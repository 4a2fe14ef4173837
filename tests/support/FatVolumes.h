#pragma once

// Real volumes of the file systems sticks and Windows disks carry, for tests: fresh images mounted
// read-write through their FUSE drivers as a desktop mounts them (FAT through fusefat, exFAT
// through exfat-fuse, NTFS through ntfs-3g, from a loop device or straight from the image),
// unmounted again when the holder goes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <sys/vfs.h>
#include <unistd.h>

class FatVolumes
{
public:
    enum class Kind
    {
        fat,             // fusefat on the image
        exfatFromDevice, // exfat-fuse on a loop device (it takes no image file)
        ntfsFromDevice,  // ntfs-3g on a loop device
        ntfsFromImage,   // ntfs-3g straight on the image file
    };

    ~FatVolumes()
    {
        for (const QString &point : std::as_const(m_mounted))
            if (run(QStringLiteral("fusermount"), {QStringLiteral("-u"), point}) != 0)
                run(QStringLiteral("umount"), {QStringLiteral("-l"), point});
        for (const QString &device : std::as_const(m_devices))
            run(find(QStringLiteral("losetup")), {QStringLiteral("-d"), device});
    }

    // Output goes nowhere: the drivers stay behind as the mounts' daemons and would hold a pipe open.
    static int run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // A fresh image of `megabytes` MiB in `folder`, mounted at `folder`/`name`; empty, with
    // skipReason() set, where this machine cannot.
    QString mount(const QString &folder, const QString &name, Kind kind = Kind::fat, int megabytes = 32)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_skipReason = QStringLiteral("no /dev/fuse here");
            return {};
        }
        const bool fat = kind == Kind::fat;
        const bool exfat = kind == Kind::exfatFromDevice;
        const bool fromDevice = kind == Kind::exfatFromDevice || kind == Kind::ntfsFromDevice;
        const QString maker = fat ? QStringLiteral("mkfs.vfat") : exfat ? QStringLiteral("mkfs.exfat") : QStringLiteral("mkntfs");
        const QString driver = fat ? QStringLiteral("fusefat") : exfat ? QStringLiteral("mount.exfat-fuse") : QStringLiteral("ntfs-3g");
        QStringList tools{maker, driver, QStringLiteral("fusermount")};
        if (fromDevice)
            tools.append(QStringLiteral("losetup"));
        for (const QString &tool : tools) {
            if (find(tool).isEmpty()) {
                m_skipReason = tool + QStringLiteral(" is missing (scripts/setup-deps.sh installs it)");
                return {};
            }
        }
        // Loop devices are the administrator's; ntfs-3g mounts as another user only through
        // fusermount3, which cannot be installed beside fusefat's fuse.
        if ((fromDevice || (!fat && !exfat)) && ::getuid() != 0) {
            m_skipReason = QStringLiteral("mounting this volume needs root here");
            return {};
        }
        const QString image = folder + QLatin1Char('/') + name + QStringLiteral(".img");
        const QString point = folder + QLatin1Char('/') + name;
        QDir().mkpath(point);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
            m_skipReason = QStringLiteral("no room for an image");
            return {};
        }
        file.close();
        const QStringList makeArguments = fat   ? QStringList{image}
                                          : exfat ? QStringList{image}
                                                  : QStringList{QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-q"), image};
        if (run(find(maker), makeArguments) != 0) {
            m_skipReason = maker + QStringLiteral(" failed");
            return {};
        }
        QString source = image;
        if (fromDevice) {
            QProcess losetup;
            losetup.start(find(QStringLiteral("losetup")), {QStringLiteral("--find"), QStringLiteral("--show"), image});
            losetup.waitForFinished(60000);
            source = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
            if (losetup.exitCode() != 0 || !source.startsWith(QLatin1String("/dev/"))) {
                m_skipReason = QStringLiteral("no loop device here");
                return {};
            }
            m_devices.append(source);
        }
        const QStringList mountArguments =
            fat ? QStringList{QStringLiteral("-o"), QStringLiteral("rw+"), source, point} : QStringList{source, point};
        if (run(find(driver), mountArguments) != 0) {
            m_skipReason = driver + QStringLiteral(" could not mount (FUSE not permitted here)");
            return {};
        }
        m_mounted.append(point);
        struct statfs volume {};
        constexpr long fuseMagic = 0x65735546;
        if (::statfs(QFile::encodeName(point).constData(), &volume) != 0 || long(volume.f_type) != fuseMagic) {
            m_skipReason = driver + QStringLiteral(" returned but no FUSE volume is mounted");
            return {};
        }
        return point;
    }

    const QString &skipReason() const { return m_skipReason; }

private:
    static QString find(const QString &tool)
    {
        const QString found = QStandardPaths::findExecutable(tool);
        // The administrator's folders, and where the setup script puts ntfs-3g's programs.
        return found.isEmpty() ? QStandardPaths::findExecutable(
                                     tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                            QStringLiteral("/usr/local/libexec/tessaran-tests")})
                               : found;
    }

    QStringList m_mounted;
    QStringList m_devices;
    QString m_skipReason;
};
