// Volumes without RENAME_NOREPLACE and without hard links: through a seam that answers as FAT
// through FUSE does, and on a real FAT image mounted with fusefat, judged by `cp -a`.
#include "files/engine/FilesEngine.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Thumbnails.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray vnRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList vnNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

bool vnHasTemporary(const QString &folder)
{
    for (const QString &name : vnNames(folder))
        if (CopyFile::isTemporaryName(QFile::encodeName(name)))
            return true;
    return false;
}

// Output goes nowhere: fusefat stays behind as the mount's daemon and would hold a pipe open.
int vnRun(const QString &program, const QStringList &arguments)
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

QString vnInvalidName(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("” adı bu birimde geçersiz.");
}

} // namespace

class VolumeNamingTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        dir = scratch() + QStringLiteral("/v");
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        FileSystem::setLinklessVolume({});
        for (const QString &point : std::as_const(mounted))
            if (vnRun(QStringLiteral("fusermount"), {QStringLiteral("-u"), point}) != 0)
                vnRun(QStringLiteral("umount"), {QStringLiteral("-l"), point});
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }
    QStringList run(const QStringList &sources, const QString &to)
    {
        QList<QUrl> urls;
        for (const QString &source : sources)
            urls.append(QUrl::fromLocalFile(source));
        TransferJob job(urls, QUrl::fromLocalFile(to), TransferKind::copy);
        job.conflicts = std::make_shared<PresetConflictAnswer>(ConflictChoice::skip);
        job.run();
        return job.errors;
    }
    // A fresh 32 MiB FAT image mounted read-write through fusefat; empty, with `skipReason`
    // set, where this machine cannot.
    QString mountFat(const QString &name)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            skipReason = QStringLiteral("no /dev/fuse here");
            return {};
        }
        for (const QString &tool : {QStringLiteral("mkfs.vfat"), QStringLiteral("fusefat"), QStringLiteral("fusermount")}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()
                && QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty()) {
                skipReason = tool + QStringLiteral(" is missing (scripts/setup-deps.sh installs it)");
                return {};
            }
        }
        const QString image = scratch() + QLatin1Char('/') + name + QStringLiteral(".img");
        const QString point = scratch() + QLatin1Char('/') + name;
        QDir().mkpath(point);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
            skipReason = QStringLiteral("no room for a FAT image");
            return {};
        }
        file.close();
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (vnRun(mkfs, {image}) != 0) {
            skipReason = QStringLiteral("mkfs.vfat failed");
            return {};
        }
        if (vnRun(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, point}) != 0) {
            skipReason = QStringLiteral("fusefat could not mount (FUSE not permitted here)");
            return {};
        }
        mounted.append(point);
        struct statfs volume {};
        constexpr long fuseMagic = 0x65735546;
        if (::statfs(QFile::encodeName(point).constData(), &volume) != 0 || long(volume.f_type) != fuseMagic) {
            skipReason = QStringLiteral("fusefat returned but no FUSE volume is mounted");
            return {};
        }
        return point;
    }

    ScriptedDialogs dialogs;
    QString dir;
    QStringList mounted;
    QString skipReason;
};

// Small files (written without a name, then linked) and large ones (a named temporary) arrive;
// a name that is taken, before or during the final rename, keeps its item.
TEST_F(VolumeNamingTest, WithoutNoReplaceRenameOrLinksCopiesArriveAndNothingIsReplaced)
{
    FileSystem::setLinklessVolume({true, {}});
    const QString small = writeFile(dir + "/küçük.txt", "small");
    const QByteArray largeBytes = QByteArray(2 << 20, 'L') + "end";
    const QString large = writeFile(dir + "/large.bin", largeBytes);
    writeFile(dir + "/klasör/iç.txt", "inner");
    const QString to = dir + "/to";
    writeFile(to + "/theirs.txt", "theirs");

    const QStringList errors = run({small, large, dir + "/klasör"}, to);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(vnRead(to + "/küçük.txt"), "small");
    EXPECT_EQ(vnRead(to + "/large.bin"), largeBytes);
    EXPECT_EQ(vnRead(to + "/klasör/iç.txt"), "inner");

    for (const QString &source : {small, large}) {
        EXPECT_EQ(CopyFile::copy(source, to + "/theirs.txt"), EEXIST) << source.toStdString();
        EXPECT_EQ(vnRead(to + "/theirs.txt"), "theirs");
    }
    // Another program writes into the name while the copy is being named: its bytes stay.
    FileSystem::setLinklessVolume({true, [](const QByteArray &name) {
                                       const int fd = ::open(name.constData(), O_WRONLY);
                                       ASSERT_EQ(::write(fd, "late", 4), 4);
                                       ::close(fd);
                                   }});
    for (const QString &source : {small, large}) {
        EXPECT_EQ(CopyFile::copy(source, to + "/late.txt"), EEXIST) << source.toStdString();
        EXPECT_EQ(vnRead(to + "/late.txt"), "late");
        ::unlink(QFile::encodeName(to + "/late.txt").constData());
    }
    EXPECT_EQ(vnNames(to), (QStringList{"klasör", "küçük.txt", "large.bin", "theirs.txt"}));
    EXPECT_FALSE(vnHasTemporary(to));
}

// A real FAT volume through FUSE: what `cp -a` puts on a second image arrives on ours too, and
// each name FAT does not allow is reported as such, not as a permission problem.
TEST_F(VolumeNamingTest, FatThroughFuseTakesWhatCpTakesAndNamesWhatItRefuses)
{
    const QString ours = mountFat(QStringLiteral("ours"));
    if (ours.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    const QString judge = mountFat(QStringLiteral("judge"));
    if (judge.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();

    const QStringList allowed = {"a.txt", "Rapor 2024.pdf", "notlar.md", "CON", "nokta.", "large.bin"};
    const QStringList refused = {"x:y.txt", "soru?.txt", "yıldız*.txt", "boru|hat.txt", "ters\\bölü.txt"};
    QStringList sources;
    for (const QString &name : allowed + refused) {
        const QByteArray bytes = name == QLatin1String("large.bin") ? QByteArray(3 << 20, 'F') : name.toUtf8();
        sources.append(writeFile(dir + "/src/" + name, bytes));
    }
    // A folder whose name the volume refuses is named as such, not its parent.
    const QString refusedFolder = QStringLiteral("klasor:iki");
    writeFile(dir + "/src/" + refusedFolder + "/icinde.txt", "icinde");
    sources.append(dir + "/src/" + refusedFolder);

    const QStringList errors = run(sources, ours);
    vnRun(QStringLiteral("cp"), QStringList{QStringLiteral("-a")} + sources + QStringList{judge});

    QStringList expected = allowed;
    expected.sort();
    ASSERT_EQ(vnNames(judge), expected) << "cp -a judged this FAT volume differently";
    EXPECT_EQ(vnNames(ours), vnNames(judge)) << errors.join('\n').toStdString();
    for (const QString &name : vnNames(ours))
        EXPECT_EQ(vnRead(ours + "/" + name), vnRead(dir + "/src/" + name)) << name.toStdString();

    QStringList invalid;
    for (const QString &line : errors) {
        EXPECT_FALSE(line.contains(QStringLiteral("izniniz yok"))) << line.toStdString();
        if (line.contains(QStringLiteral("geçersiz")))
            invalid.append(line);
    }
    QStringList wanted;
    for (const QString &name : refused + QStringList{refusedFolder})
        wanted.append(vnInvalidName(name));
    EXPECT_EQ(invalid, wanted) << errors.join('\n').toStdString();
    EXPECT_FALSE(vnHasTemporary(ours));

    // A rename in the window: to a free name it works, to a name FAT refuses it says so.
    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesEngine files(dialogs, thumbnails);
    FileOps &ops = files.fileOps();
    ops.errorCapture = QStringList();
    EXPECT_TRUE(ops.rename(QUrl::fromLocalFile(ours + "/a.txt"), QStringLiteral("b.txt"), nullptr));
    EXPECT_EQ(vnRead(ours + "/b.txt"), "a.txt");
    EXPECT_FALSE(ops.rename(QUrl::fromLocalFile(ours + "/b.txt"), QStringLiteral("soru?.txt"), nullptr));
    EXPECT_EQ(ops.errorCapture, QStringList{vnInvalidName(QStringLiteral("soru?.txt"))});
    EXPECT_EQ(vnRead(ours + "/b.txt"), "a.txt");
}
