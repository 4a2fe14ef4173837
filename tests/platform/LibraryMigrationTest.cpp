#include "platform/LibraryMigration.h"

#include "../support/TempHome.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const QStringList kLmDomains{QStringLiteral("com.zelvantoria.quorrendel"), QStringLiteral("com.zelvantoria.tessaran.ornek")};

// Every file under `folder`, by its path below it, with its bytes.
QMap<QString, QByteArray> lmFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size() + 1), FileSystem::readAll(path).value_or("?"));
    }
    return files;
}

void lmSetAge(const QString &path, qint64 secondsAgo)
{
    const timespec when{::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

class LibraryMigrationTest : public TempHomeTest
{
protected:
    QString library() const { return home() + QStringLiteral("/Library"); }
    QString oldSupport() const { return library() + QStringLiteral("/Application Support/Tessaran"); }
    QString config() const { return home() + QStringLiteral("/.config/tessaran"); }
    QString data() const { return home() + QStringLiteral("/.local/share/tessaran"); }
    QString cache() const { return home() + QStringLiteral("/.cache/tessaran"); }
    QString run() const { return runtime() + QStringLiteral("/tessaran"); }

    // What an earlier release leaves, beside other programs' files.
    void writeOldHome()
    {
        writeFile(library() + QStringLiteral("/Preferences/com.zelvantoria.quorrendel.plist"), "tercihler", 0600);
        writeFile(library() + QStringLiteral("/Preferences/com.zelvantoria.quorrendel.plist.bozuk-20240101-101010"), "bozuk");
        writeFile(library() + QStringLiteral("/Preferences/com.zelvantoria.tessaran.ornek.plist"), "eski tercihler");
        writeFile(oldSupport() + QStringLiteral("/ContextMenu.json"), "{\"enabled\": false}");
        writeFile(oldSupport() + QStringLiteral("/Templates/Fatura.docx"), "fatura");
        writeFile(oldSupport() + QStringLiteral("/Templates/Klasör Şablonu/içindeki.txt"), "iç");
        writeFile(oldSupport() + QStringLiteral("/session-token"), QByteArray(64, 'e'), 0600);
        writeFile(oldSupport() + QStringLiteral("/Cache/iWork/Boş.pages"), "boş");
        writeFile(library() + QStringLiteral("/Caches/Tessaran/ProgramSizes.json"), "{}");
        for (const QString &other : otherPrograms())
            writeFile(other, "başkasının");
        // A socket of a run long over.
        QDir().mkpath(oldSupport() + QStringLiteral("/run"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(oldSupport() + QStringLiteral("/run/commands.sock"));
        ASSERT_LT(path.size(), qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    QStringList otherPrograms() const
    {
        return {library() + QStringLiteral("/Preferences/com.apple.finder.plist"),
                library() + QStringLiteral("/Preferences/com.apple.WindowManager.plist"),
                library() + QStringLiteral("/Preferences/com.zelvantoria.quorrendel.finder.plist"),
                library() + QStringLiteral("/LaunchAgents/com.zelvantoria.quorrendel.env.plist"),
                library() + QStringLiteral("/Keyboard Layouts/Windows.bundle/Contents/Info.plist"),
                library() + QStringLiteral("/Application Support/com.ornek.App/veri"),
                library() + QStringLiteral("/Caches/com.ornek.App/veri")};
    }
};

TEST_F(LibraryMigrationTest, EverythingOfOursMovesOnceAndNothingIsLost)
{
    // A home that never held an earlier release: nothing made, nothing marked.
    const LibraryMigration::Report fresh = LibraryMigration::run(kLmDomains);
    EXPECT_FALSE(fresh.ranBefore);
    EXPECT_FALSE(QFile::exists(config()));

    writeOldHome();
    const LibraryMigration::Report report = LibraryMigration::run(kLmDomains);
    EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join(u'\n').toStdString();
    EXPECT_TRUE(report.keptOld.isEmpty());

    EXPECT_EQ(lmFiles(config()), (QMap<QString, QByteArray>{
                                     {QStringLiteral("com.zelvantoria.quorrendel.plist"), "tercihler"},
                                     {QStringLiteral("com.zelvantoria.quorrendel.plist.bozuk-20240101-101010"), "bozuk"},
                                     {QStringLiteral("com.zelvantoria.tessaran.ornek.plist"), "eski tercihler"},
                                     {QLatin1String(LibraryMigration::markName), ""},
                                 }));
    EXPECT_EQ(lmFiles(data()), (QMap<QString, QByteArray>{
                                   {QStringLiteral("ContextMenu.json"), "{\"enabled\": false}"},
                                   {QStringLiteral("Templates/Fatura.docx"), "fatura"},
                                   {QStringLiteral("Templates/Klasör Şablonu/içindeki.txt"), "iç"},
                               }));
    EXPECT_EQ(lmFiles(cache()), (QMap<QString, QByteArray>{{QStringLiteral("iWork/Boş.pages"), "boş"},
                                                           {QStringLiteral("ProgramSizes.json"), "{}"}}));
    EXPECT_EQ(lmFiles(run()), (QMap<QString, QByteArray>{{QStringLiteral("session-token"), QByteArray(64, 'e')}}));

    // Left in the old places: other programs' files, untouched, and the old socket.
    QMap<QString, QByteArray> left;
    for (const QString &other : otherPrograms())
        left.insert(other.mid(library().size() + 1), "başkasının");
    EXPECT_EQ(lmFiles(library()), left);
    EXPECT_TRUE(QFile::exists(oldSupport() + QStringLiteral("/run/commands.sock")));
    EXPECT_FALSE(QFile::exists(library() + QStringLiteral("/Caches/Tessaran")));

    // Once: a second start looks at nothing.
    writeFile(oldSupport() + QStringLiteral("/Templates/Sonra.docx"), "sonra");
    EXPECT_TRUE(LibraryMigration::run(kLmDomains).ranBefore);
    EXPECT_TRUE(QFile::exists(oldSupport() + QStringLiteral("/Templates/Sonra.docx")));
}

TEST_F(LibraryMigrationTest, TheNewerCopyEndsUpInTheNewPlaceAndTheOtherStaysInTheOld)
{
    struct Case
    {
        const char *name;
        bool linkless; // a volume that can neither rename without replacing nor exchange
    };
    for (const Case c : {Case{"rename", false}, Case{"copies", true}}) {
        SCOPED_TRACE(c.name);
        const QString from = scratch() + QStringLiteral("/eski-") + QLatin1String(c.name);
        const QString to = scratch() + QStringLiteral("/yeni-") + QLatin1String(c.name);
        // Older in the old place: stays there. Newer in the old place: exchanged.
        lmSetAge(writeFile(from + QStringLiteral("/eskisi-eski.txt"), "eski-eski"), 200);
        lmSetAge(writeFile(to + QStringLiteral("/eskisi-eski.txt"), "yeni-yeni"), 100);
        lmSetAge(writeFile(from + QStringLiteral("/Templates/eskisi-yeni.docx"), "eski-yeni"), 100);
        lmSetAge(writeFile(to + QStringLiteral("/Templates/eskisi-yeni.docx"), "yeni-eski"), 200);
        writeFile(from + QStringLiteral("/Templates/yalnız-eskide.docx"), "yalnız eski");
        writeFile(to + QStringLiteral("/Templates/yalnız-yenide.docx"), "yalnız yeni");
        // A folder against a file: nothing to compare, both stay.
        writeFile(from + QStringLiteral("/tür/iç.txt"), "klasörde");
        writeFile(to + QStringLiteral("/tür"), "dosya");

        FileSystem::setLinklessVolume({c.linkless, {}});
        const LibraryMigration::Report report = LibraryMigration::moveItem(from, to);
        FileSystem::setLinklessVolume({});
        EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join(u'\n').toStdString();
        EXPECT_EQ(report.swapped, QStringList{from + QStringLiteral("/Templates/eskisi-yeni.docx")});
        QStringList kept = report.keptOld;
        kept.sort();
        EXPECT_EQ(kept, (QStringList{from + QStringLiteral("/eskisi-eski.txt"), from + QStringLiteral("/tür")}));
        EXPECT_EQ(lmFiles(to), (QMap<QString, QByteArray>{
                                   {QStringLiteral("eskisi-eski.txt"), "yeni-yeni"},
                                   {QStringLiteral("Templates/eskisi-yeni.docx"), "eski-yeni"},
                                   {QStringLiteral("Templates/yalnız-eskide.docx"), "yalnız eski"},
                                   {QStringLiteral("Templates/yalnız-yenide.docx"), "yalnız yeni"},
                                   {QStringLiteral("tür"), "dosya"},
                               }));
        EXPECT_EQ(lmFiles(from), (QMap<QString, QByteArray>{
                                     {QStringLiteral("eskisi-eski.txt"), "eski-eski"},
                                     {QStringLiteral("Templates/eskisi-yeni.docx"), "yeni-eski"},
                                     {QStringLiteral("tür/iç.txt"), "klasörde"},
                                 }));
        // Run again (a start that died half-way): the same state, nothing more exchanged.
        const LibraryMigration::Report again = LibraryMigration::moveItem(from, to);
        EXPECT_TRUE(again.swapped.isEmpty());
        EXPECT_EQ(again.moved, 0);
        EXPECT_EQ(lmFiles(to).value(QStringLiteral("Templates/eskisi-yeni.docx")), "eski-yeni");
    }
}

TEST_F(LibraryMigrationTest, TwoInstancesStartingTogetherMoveEverythingOnce)
{
    writeOldHome();
    LibraryMigration::Report first, second;
    std::thread other([&] { second = LibraryMigration::run(kLmDomains); });
    first = LibraryMigration::run(kLmDomains);
    other.join();
    EXPECT_TRUE(first.errors.isEmpty());
    EXPECT_TRUE(second.errors.isEmpty());
    // One did the work; the other waited for it and found it done.
    EXPECT_NE(first.ranBefore, second.ranBefore);
    EXPECT_EQ((first.ranBefore ? first : second).moved, 0);
    EXPECT_TRUE(first.keptOld.isEmpty() && second.keptOld.isEmpty());
    EXPECT_EQ(lmFiles(data()).size(), 3);
    EXPECT_EQ(lmFiles(run()).size(), 1);
}

TEST_F(LibraryMigrationTest, AFailureLeavesTheOldFileAndTheRunIsTriedAgain)
{
    writeFile(oldSupport() + QStringLiteral("/ContextMenu.json"), "{}");
    // The data home cannot be made: a file holds its name.
    writeFile(home() + QStringLiteral("/.local/share"), "engel");
    testing::internal::CaptureStderr();
    const LibraryMigration::Report report = LibraryMigration::run(kLmDomains);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.errors.size(), 1);
    EXPECT_NE(said.find("taşınamadı"), std::string::npos) << said;
    EXPECT_TRUE(QFile::exists(oldSupport() + QStringLiteral("/ContextMenu.json")));
    EXPECT_FALSE(QFile::exists(config() + QLatin1Char('/') + QLatin1String(LibraryMigration::markName)));

    QFile::remove(home() + QStringLiteral("/.local/share"));
    const LibraryMigration::Report again = LibraryMigration::run(kLmDomains);
    EXPECT_FALSE(again.ranBefore);
    EXPECT_EQ(again.moved, 1);
    EXPECT_EQ(*FileSystem::readAll(data() + QStringLiteral("/ContextMenu.json")), "{}");
}
