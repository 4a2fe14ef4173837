// Volumes without RENAME_NOREPLACE and without hard links: through a seam that answers as FAT
// through FUSE does, and on a real FAT image mounted with fusefat, judged by `cp -a`.
#include "FatVolumes.h"
#include "FilesFacilities.h"
#include "TempHome.h"
#include "files/engine/FilesEngine.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/ThumbnailGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Failures show the texts, not their bytes.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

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

QString vnTree(const QString &folder)
{
    QStringList lines;
    for (const QString &name : vnNames(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir())
            lines.append(name + QStringLiteral("/{") + vnTree(path) + QStringLiteral("}"));
        else
            lines.append(name + QLatin1Char('=') + QString::fromUtf8(vnRead(path)));
    }
    return lines.join(QLatin1Char(' '));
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
        fatVolumes.reset();
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }
    QStringList run(const QStringList &sources, const QString &to)
    {
        return transfer(sources, to, TransferKind::copy).errors;
    }
    struct Ran
    {
        QStringList errors;
        QStringList notes;
        TransferJob::Snapshot counted;
    };
    Ran transfer(const QStringList &sources, const QString &to, TransferKind kind,
                 const std::function<void(const QByteArray &, CopyFile::Options &)> &hook = {})
    {
        QList<QUrl> urls;
        for (const QString &source : sources)
            urls.append(QUrl::fromLocalFile(source));
        TransferJob job(urls, QUrl::fromLocalFile(to), kind);
        job.setConflicts(std::make_shared<PresetConflictAnswer>(ConflictChoice::skip));
        job.setCopyOptionsHook(hook);
        job.run();
        return {job.errors(), job.notes(), job.snapshot()};
    }
    // A fresh FAT image mounted through fusefat; empty, with `skipReason` set, where this machine
    // cannot.
    QString mountFat(const QString &name)
    {
        const QString point = fatVolumes->mount(scratch(), name);
        skipReason = fatVolumes->skipReason();
        return point;
    }

    ScriptedDialogs dialogs;
    QString dir;
    std::optional<FatVolumes> fatVolumes{std::in_place};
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
    FatVolumes::run(QStringLiteral("cp"), QStringList{QStringLiteral("-a")} + sources + QStringList{judge});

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
    FilesFacilities facilities;
    FilesEngine files(dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications);
    FileOps &ops = files.fileOps();
    ops.errorCapture = QStringList();
    EXPECT_TRUE(ops.rename(QUrl::fromLocalFile(ours + "/a.txt"), QStringLiteral("b.txt"), nullptr));
    EXPECT_EQ(vnRead(ours + "/b.txt"), "a.txt");
    EXPECT_FALSE(ops.rename(QUrl::fromLocalFile(ours + "/b.txt"), QStringLiteral("soru?.txt"), nullptr));
    // A colon, which names take on this system's own volumes, is refused by FAT itself and said so.
    EXPECT_FALSE(ops.rename(QUrl::fromLocalFile(ours + "/b.txt"), QStringLiteral("10:30.txt"), nullptr));
    EXPECT_EQ(ops.errorCapture, (QStringList{vnInvalidName(QStringLiteral("soru?.txt")),
                                             vnInvalidName(QStringLiteral("10:30.txt"))}));
    EXPECT_EQ(vnRead(ours + "/b.txt"), "a.txt");
}

// Folders arrive on FAT through FUSE as files do, copied and moved, nested ones included. The
// driver loses what a folder holds when the folder is renamed: none is renamed there, in a
// transfer or in the window, and a folder made meanwhile under the name keeps it.
TEST_F(VolumeNamingTest, FoldersArriveOnFatAndAreNeverRenamedThere)
{
    const QString fat = mountFat(QStringLiteral("fat"));
    if (fat.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    writeFile(dir + "/copied/one.txt", "one");
    writeFile(dir + "/copied/sub/two.txt", "two");
    QDir().mkpath(dir + "/copied/empty");
    writeFile(dir + "/moved/three.txt", "three", 0640);
    writeFile(dir + "/moved/deep/four.txt", "four", 0755);
    writeFile(dir + "/late/five.txt", "five");

    const QString copied = QStringLiteral("empty/{} one.txt=one sub/{two.txt=two}");
    Ran ran = transfer({dir + "/copied"}, fat, TransferKind::copy);
    EXPECT_EQ(ran.errors, QStringList());
    EXPECT_EQ(vnTree(fat + "/copied"), copied);
    EXPECT_EQ(vnTree(dir + "/copied"), copied);

    ran = transfer({dir + "/moved"}, fat, TransferKind::move);
    EXPECT_EQ(ran.errors, QStringList());
    EXPECT_EQ(vnTree(fat + "/moved"), QStringLiteral("deep/{four.txt=four} three.txt=three"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/moved"));
    EXPECT_FALSE(vnHasTemporary(fat));

    // Another program makes the folder, with a file in it, while the item before is copied.
    ran = transfer({dir + "/late/five.txt", dir + "/late"}, fat, TransferKind::copy, [&](const QByteArray &, CopyFile::Options &) {
        if (!QFileInfo::exists(fat + "/late"))
            writeFile(fat + "/late/theirs.txt", "theirs");
    });
    EXPECT_EQ(vnTree(fat + "/late"), QStringLiteral("theirs.txt=theirs"));

    // Renamed in the window or moved within the volume, a folder stays whole where it was.
    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesFacilities facilities;
    FilesEngine files(dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications);
    FileOps &ops = files.fileOps();
    ops.errorCapture = QStringList();
    EXPECT_FALSE(ops.rename(QUrl::fromLocalFile(fat + "/copied"), QStringLiteral("renamed"), nullptr));
    EXPECT_EQ(ops.errorCapture, QStringList{QStringLiteral("Bu birim bu işlemi desteklemiyor.")});
    ran = transfer({fat + "/moved"}, fat + "/copied", TransferKind::move);
    EXPECT_EQ(ran.errors, QStringList{QStringLiteral("Bu birim bu işlemi desteklemiyor.")});
    EXPECT_EQ(vnTree(fat + "/copied"), copied);
    EXPECT_EQ(vnTree(fat + "/moved"), QStringLiteral("deep/{four.txt=four} three.txt=three"));
    EXPECT_EQ(vnNames(fat), (QStringList{"copied", "five.txt", "late", "moved"}));
}

// A file larger than FAT holds is named as such before a byte is written, copied or moved,
// alone or inside a folder; the source stays. The source is sparse: nothing of it is on disk.
TEST_F(VolumeNamingTest, FileTooLargeForFatIsSaidSoBeforeCopying)
{
    const QString fat = mountFat(QStringLiteral("fat"));
    if (fat.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    const qint64 size = qint64(4400) * 1000 * 1000;
    for (const QString &path : QStringList{dir + "/large.bin", dir + "/folder/large.bin"}) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size)) << path.toStdString();
    }
    writeFile(dir + "/folder/small.txt", "small");
    const QString tooLarge = QStringLiteral("“large.bin” hedef birim için çok büyük: bu birimde bir dosya en çok 4 GiB − 1 bayt olabilir.");

    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
        const Ran ran = transfer({dir + "/large.bin", dir + "/folder"}, fat, kind);
        EXPECT_EQ(ran.errors, (QStringList{tooLarge, tooLarge}));
        EXPECT_EQ(vnTree(fat), QStringLiteral("folder/{small.txt=small}"));
        EXPECT_EQ(QFileInfo(dir + "/large.bin").size(), size);
        EXPECT_EQ(QFileInfo(dir + "/folder/large.bin").size(), size);
        EXPECT_FALSE(vnHasTemporary(fat));
        QDir(fat + "/folder").removeRecursively();
    }

    // A file with holes within the limit arrives whole, though the driver takes no hole.
    QByteArray holes(3 << 20, '\0');
    holes.replace(0, 4, "head");
    holes.replace(1 << 20, 6, "middle");
    {
        QFile file(dir + "/holes.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("head");
        file.seek(1 << 20);
        file.write("middle");
        ASSERT_TRUE(file.resize(3 << 20));
    }
    const Ran ran = transfer({dir + "/holes.bin"}, fat, TransferKind::copy);
    EXPECT_EQ(ran.errors, QStringList());
    EXPECT_TRUE(vnRead(fat + "/holes.bin") == holes) << QFileInfo(fat + "/holes.bin").size();
}

// A move to FAT through FUSE, which keeps no owner and no mode, moves every item as `mv` does and
// says so once. An owner or mode refused for another reason still keeps the source, and an item
// whose name differs from one already there only in letter case is reported, not counted.
TEST_F(VolumeNamingTest, MovesToFatKeepNoOwnersOrModesAsMvDoes)
{
    const QString fat = mountFat(QStringLiteral("fat"));
    if (fat.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    const QString judge = mountFat(QStringLiteral("judge"));
    if (judge.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    const auto fixture = [&](const QString &root) {
        writeFile(root + "/readable.txt", "readable", 0640);
        writeFile(root + "/runs.sh", "#!/bin/sh\n", 0755);
        writeFile(root + "/folder/inner.txt", "inner", 0600);
        ::chmod(QFile::encodeName(root + "/folder").constData(), 0750);
        return QStringList{root + "/readable.txt", root + "/runs.sh", root + "/folder"};
    };
    const QString bare = QStringLiteral("Hedef birim sahip ve izin bilgisi saklamıyor; öğeler bunlar olmadan taşındı.");

    ASSERT_EQ(FatVolumes::run(QStringLiteral("mv"), fixture(dir + "/mv") + QStringList{judge}), 0);
    ASSERT_EQ(vnNames(dir + "/mv"), QStringList()) << "mv kept a source";
    Ran ran = transfer(fixture(dir + "/src"), fat, TransferKind::move);
    EXPECT_EQ(ran.errors, QStringList());
    EXPECT_EQ(ran.notes, QStringList{bare});
    EXPECT_EQ(vnNames(dir + "/src"), QStringList());
    EXPECT_EQ(vnTree(fat), vnTree(judge));
    EXPECT_EQ(ran.counted.doneFiles, 4);

    // A volume that failed to keep a mode is not one that keeps none: the source stays.
    const QString kept = writeFile(dir + "/src/kept.txt", "kept", 0640);
    ran = transfer({kept}, fat, TransferKind::move, [](const QByteArray &, CopyFile::Options &options) {
        options.metadataFault = [](const char *call) { return qstrcmp(call, "fchmod") == 0 ? EIO : 0; };
    });
    EXPECT_EQ(ran.errors, QStringList{QStringLiteral("“kept.txt”: öznitelikler kopyalanamadı (") + FileSystem::errorText(EIO)
                                      + QStringLiteral(")")});
    EXPECT_EQ(vnRead(kept), "kept");

    // Case-only twins, side by side and inside a folder: the first arrives, the second is named.
    writeFile(dir + "/twin/a.txt", "lower a");
    writeFile(dir + "/twin/A.txt", "upper A");
    writeFile(dir + "/twins/b.txt", "lower b");
    writeFile(dir + "/twins/B.txt", "upper B");
    ran = transfer({dir + "/twin/a.txt", dir + "/twin/A.txt", dir + "/twins"}, fat, TransferKind::move);
    const QString twinOfA = QStringLiteral("“A.txt” taşınamadı: bu birim büyük ve küçük harfi ayırt etmiyor; “a.txt” aynı ad sayılıyor.");
    EXPECT_EQ(ran.errors.value(0), twinOfA);
    ASSERT_EQ(ran.errors.size(), 2) << ran.errors.join('\n').toStdString();
    EXPECT_TRUE(ran.errors[1].endsWith(QStringLiteral("taşınamadı: bu birim büyük ve küçük harfi ayırt etmiyor; “")
                                       + vnNames(fat + "/twins").value(0) + QStringLiteral("” aynı ad sayılıyor.")))
        << ran.errors[1].toStdString();
    EXPECT_EQ(vnNames(dir + "/twin"), QStringList{"A.txt"});
    EXPECT_EQ(vnNames(dir + "/twins").size(), 2);
    EXPECT_EQ(vnRead(fat + "/a.txt"), "lower a");
    EXPECT_LT(ran.counted.doneFiles, ran.counted.totalFiles);
    EXPECT_EQ(ran.counted.doneFiles, 1 + 1); // a.txt, and the one file of the folder that arrived

    // From the window, the summary says it once, for all the items.
    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesFacilities facilities;
    FilesEngine files(dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications);
    files.fileOps().errorCapture = QStringList();
    files.transfers().setConflictDelegate(std::make_shared<PresetConflictAnswer>(ConflictChoice::skip));
    files.fileOps().transfer({QUrl::fromLocalFile(writeFile(dir + "/window/one.txt", "1", 0600)),
                              QUrl::fromLocalFile(writeFile(dir + "/window/two.txt", "2", 0644))},
                             QUrl::fromLocalFile(fat), TransferKind::move);
    ASSERT_TRUE(waitUntil([&] { return files.transfers().jobs().isEmpty(); }, 30000));
    EXPECT_EQ(files.fileOps().errorCapture, QStringList{bare});
    EXPECT_EQ(vnNames(dir + "/window"), QStringList());
}

// A full FAT volume through FUSE: fusefat refuses the write with EPERM; the copy says there is no
// room, not that permission is missing, and leaves no cut-off file behind. What fits still arrives.
// (ASCII names: fusefat takes no others.)
TEST_F(VolumeNamingTest, ACopyToAFullFatVolumeSaysThereIsNoRoom)
{
    const QString fat = mountFat(QStringLiteral("dolu"));
    if (fat.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    // Filled up to half a MiB.
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(QFile::encodeName(fat).constData(), &volume), 0);
    const qint64 free = qint64(volume.f_bavail) * qint64(volume.f_frsize);
    ASSERT_GT(free, 1 << 20);
    writeFile(fat + QStringLiteral("/dolgu"), QByteArray(free - (512 << 10), 'D'));
    ASSERT_EQ(QFileInfo(fat + QStringLiteral("/dolgu")).size(), free - (512 << 10));
    const QString small = writeFile(dir + "/kucuk.txt", "sigar");
    const QString large = writeFile(dir + "/buyuk.bin", QByteArray(2 << 20, 'B'));

    const QStringList errors = run({small, large}, fat);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("Diskte yeterli boş alan yok."))) << errors.first().toStdString();
    EXPECT_FALSE(errors.first().contains(QStringLiteral("izniniz yok"))) << errors.first().toStdString();
    EXPECT_EQ(vnRead(fat + "/kucuk.txt"), "sigar");
    EXPECT_FALSE(QFileInfo::exists(fat + "/buyuk.bin"));
    EXPECT_FALSE(vnHasTemporary(fat));
}
