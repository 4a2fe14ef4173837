#pragma once

// Real FAT volumes for tests: fresh images mounted read-write through fusefat, unmounted again
// when the holder goes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <sys/vfs.h>

class FatVolumes
{
public:
    ~FatVolumes()
    {
        for (const QString &point : std::as_const(m_mounted))
            if (run(QStringLiteral("fusermount"), {QStringLiteral("-u"), point}) != 0)
                run(QStringLiteral("umount"), {QStringLiteral("-l"), point});
    }

    // Output goes nowhere: fusefat stays behind as the mount's daemon and would hold a pipe open.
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

    // A fresh 32 MiB FAT image in `folder`, mounted at `folder`/`name`; empty, with skipReason()
    // set, where this machine cannot.
    QString mount(const QString &folder, const QString &name)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_skipReason = QStringLiteral("no /dev/fuse here");
            return {};
        }
        for (const QString &tool : {QStringLiteral("mkfs.vfat"), QStringLiteral("fusefat"), QStringLiteral("fusermount")}) {
            if (find(tool).isEmpty()) {
                m_skipReason = tool + QStringLiteral(" is missing (scripts/setup-deps.sh installs it)");
                return {};
            }
        }
        const QString image = folder + QLatin1Char('/') + name + QStringLiteral(".img");
        const QString point = folder + QLatin1Char('/') + name;
        QDir().mkpath(point);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
            m_skipReason = QStringLiteral("no room for a FAT image");
            return {};
        }
        file.close();
        if (run(find(QStringLiteral("mkfs.vfat")), {image}) != 0) {
            m_skipReason = QStringLiteral("mkfs.vfat failed");
            return {};
        }
        if (run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, point}) != 0) {
            m_skipReason = QStringLiteral("fusefat could not mount (FUSE not permitted here)");
            return {};
        }
        m_mounted.append(point);
        struct statfs volume {};
        constexpr long fuseMagic = 0x65735546;
        if (::statfs(QFile::encodeName(point).constData(), &volume) != 0 || long(volume.f_type) != fuseMagic) {
            m_skipReason = QStringLiteral("fusefat returned but no FUSE volume is mounted");
            return {};
        }
        return point;
    }

    const QString &skipReason() const { return m_skipReason; }

private:
    static QString find(const QString &tool)
    {
        const QString found = QStandardPaths::findExecutable(tool);
        return found.isEmpty()
                   ? QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                   : found;
    }

    QStringList m_mounted;
    QString m_skipReason;
};
