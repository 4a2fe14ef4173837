#include "files/engine/FileItem.h"
#include "TestWait.h"
#include "files/engine/IconCache.h"
#include "OldAliasFiles.h"
#include "platform/AliasFile.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

class FileItemTest : public TempHomeTest
{
protected:
    // Runs the event loop until `done` holds (bounded).
    static void pumpUntil(const std::function<bool()> &done)
    {
        // Generous: the first read parses the type database, slow under a sanitizer on a busy machine.
        TestWait::until(done, 30000);
    }

    QString folder() const { return scratch() + QStringLiteral("/list"); }
};

namespace {

FileItemPtr fiFind(const QList<FileItemPtr> &items, const QString &name)
{
    for (const auto &item : items)
        if (item->name == name)
            return item;
    return nullptr;
}

// Each item's sort entry as read, and the same without its rank: what a sort by comparison alone sees.
std::pair<std::vector<SortableEntry>, std::vector<SortableEntry>> rankedAndPlain(const QList<FileItemPtr> &items)
{
    std::vector<SortableEntry> ranked;
    std::vector<SortableEntry> plain;
    for (const FileItemPtr &item : items) {
        ranked.push_back(item->sortEntry());
        SortableEntry e = item->sortEntry();
        e.rankSet = 0;
        plain.push_back(e);
    }
    return {ranked, plain};
}

} // namespace

TEST_F(FileItemTest, ReadsAFolderIntoItemsOnceOnTheMainThread)
{
    const QString dir = folder();
    writeFile(dir + QStringLiteral("/rapor.docx"), "abc");
    writeFile(dir + QStringLiteral("/.gizli"), "x");
    // Folders named as another system names its packages are folders here.
    const QStringList packageLike = {QStringLiteral("Takvim.app"), QStringLiteral("proje.bundle"),
                                     QStringLiteral("photos.key"), QStringLiteral("Araç.app")};
    writeFile(dir + QStringLiteral("/Takvim.app/Contents/Info.plist"), "<plist/>");
    writeFile(dir + QStringLiteral("/proje.bundle/config"), "BUNDLE_PATH: vendor\n");
    QDir().mkpath(dir + QStringLiteral("/photos.key"));
    QDir().mkpath(dir + QStringLiteral("/Araç.app"));
    QDir().mkpath(dir + QStringLiteral("/proje.eski"));
    ASSERT_EQ(::symlink("proje.eski", QFile::encodeName(dir + QStringLiteral("/bag")).constData()), 0);
    ASSERT_EQ(::symlink("yok", QFile::encodeName(dir + QStringLiteral("/kopuk")).constData()), 0);
    ASSERT_TRUE(OldAliasFiles::write(dir + QStringLiteral("/rapor - Kısayol"), dir + QStringLiteral("/rapor.docx")));

    int calls = 0;
    bool onMain = false;
    DirectoryReader::Result result;
    DirectoryReader::read(QUrl::fromLocalFile(dir), [&](const DirectoryReader::Result &r) {
        ++calls;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        result = r;
    });
    pumpUntil([&] { return calls > 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(result));
    const auto &items = std::get<QList<FileItemPtr>>(result);
    EXPECT_EQ(items.size(), 10);

    const auto doc = fiFind(items, "rapor.docx");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->size, 3);
    EXPECT_FALSE(doc->isDirectory);
    EXPECT_TRUE(doc->contentType.has_value());
    EXPECT_NE(doc->kind, QStringLiteral("Belge"));
    EXPECT_EQ(doc->displayName(false), QStringLiteral("rapor"));

    for (const QString &name : packageLike) {
        SCOPED_TRACE(name.toStdString());
        const auto item = fiFind(items, name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isDirectory);
        EXPECT_FALSE(item->isPackage);
        EXPECT_EQ(item->kind, QStringLiteral("Klasör"));
        EXPECT_EQ(item->contentType, QStringLiteral("inode/directory"));
        EXPECT_EQ(item->sortEntry().size, -1); // sized as a folder, not a 0-byte file
        EXPECT_EQ(item->displayName(false), name);
    }

    const auto folderItem = fiFind(items, "proje.eski");
    EXPECT_TRUE(folderItem->isDirectory);
    EXPECT_EQ(folderItem->kind, QStringLiteral("Klasör"));
    EXPECT_EQ(folderItem->sortEntry().size, -1);
    EXPECT_EQ(folderItem->displayName(false), QStringLiteral("proje.eski"));

    const auto link = fiFind(items, "bag");
    EXPECT_TRUE(link->isSymlink);
    EXPECT_FALSE(link->isAlias);
    EXPECT_FALSE(link->isDirectory);
    EXPECT_TRUE(fiFind(items, "kopuk")->isSymlink);

    const auto alias = fiFind(items, "rapor - Kısayol");
    EXPECT_TRUE(alias->isAlias);
    EXPECT_FALSE(alias->isSymlink);
    EXPECT_EQ(FileSystem::resolveAlias(alias->path()), dir + QStringLiteral("/rapor.docx"));

    EXPECT_TRUE(fiFind(items, ".gizli")->isHidden);
    EXPECT_FALSE(doc->isHidden);
}

// A folder's ".hidden" file hides the names it lists, one a line, as it does in the other file
// managers: GLib's own file information (through gio) says the same of every entry.
TEST_F(FileItemTest, NamesAFoldersHiddenFileListsAreHidden)
{
    const QByteArray odd = QFile::encodeName(scratch()) + "/eski-\xff";
    for (const QByteArray &dir : {QFile::encodeName(folder()), odd}) {
        ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
        for (const char *name : {"/açık.txt", "/gizli not.txt", "/.nokta", "/yedek.txt~"})
            ASSERT_FALSE(FileSystem::createExclusiveNative(QByteArray(dir + name), "x"));
        ASSERT_EQ(::mkdir(QByteArray(dir + "/taslaklar").constData(), 0755), 0);
        ASSERT_FALSE(FileSystem::createExclusiveNative(dir + "/.hidden", "gizli not.txt\ntaslaklar\n\nolmayan\n"));

        const auto result = DirectoryReader::readNow(FileSystem::urlFromNative(dir));
        ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(result));
        QSet<QString> hidden;
        for (const FileItemPtr &item : std::get<QList<FileItemPtr>>(result)) {
            if (item->isHidden)
                hidden.insert(item->name);
            // One item read on its own says the same.
            EXPECT_EQ(FileItem(item->url()).isHidden, item->isHidden) << item->name.toStdString();
        }
        EXPECT_EQ(hidden, (QSet<QString>{"gizli not.txt", "taslaklar", ".nokta", ".hidden"}));
    }
    // Qt cannot remove what it cannot name.
    std::filesystem::remove_all(std::filesystem::path(odd.toStdString()));

    const QString gio = TestSupport::hostProgram(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        for (const QString name : {"açık.txt", "gizli not.txt", "taslaklar", ".nokta"}) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
            process.setProcessEnvironment(environment);
            process.start(gio, {"info", "-a", "standard::is-hidden", folder() + "/" + name});
            ASSERT_TRUE(process.waitForFinished(30000));
            const bool gioHidden = process.readAllStandardOutput().contains("standard::is-hidden: TRUE");
            EXPECT_EQ(FileItem(QUrl::fromLocalFile(folder() + "/" + name)).isHidden, gioHidden) << name.toStdString();
        }
    }

    // A ".hidden" that is no regular file neither hangs the read nor hides anything.
    const QString fifo = scratch() + QStringLiteral("/boru");
    QDir().mkpath(fifo);
    writeFile(fifo + QStringLiteral("/a.txt"), "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/.hidden")).constData(), 0644), 0);
    const auto piped = DirectoryReader::readNow(QUrl::fromLocalFile(fifo));
    ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(piped));
    EXPECT_FALSE(fiFind(std::get<QList<FileItemPtr>>(piped), "a.txt")->isHidden);
}

TEST_F(FileItemTest, ListingErrorsAndEmptyFolders)
{
    const QString file = writeFile(folder() + QStringLiteral("/a.txt"), "x");
    QDir().mkpath(folder() + QStringLiteral("/empty"));
    const auto asFile = DirectoryReader::readNow(QUrl::fromLocalFile(file));
    ASSERT_TRUE(std::holds_alternative<FileError>(asFile));
    EXPECT_EQ(std::get<FileError>(asFile).posixCode(), ENOTDIR);
    const auto missing = DirectoryReader::readNow(QUrl::fromLocalFile(folder() + QStringLiteral("/none")));
    ASSERT_TRUE(std::holds_alternative<FileError>(missing));
    EXPECT_EQ(std::get<FileError>(missing).code, FileError::readNoSuchFile);
    const auto empty = DirectoryReader::readNow(QUrl::fromLocalFile(folder() + QStringLiteral("/empty")));
    ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(empty));
    EXPECT_TRUE(std::get<QList<FileItemPtr>>(empty).isEmpty());
}

TEST_F(FileItemTest, ValuesThatFailGiveFallbacksAndIdentityIsTheUrl)
{
    const FileItem gone(QUrl::fromLocalFile(folder() + QStringLiteral("/.yok")));
    EXPECT_EQ(gone.kind, QStringLiteral("Belge"));
    EXPECT_EQ(gone.size, 0);
    EXPECT_EQ(gone.modified, FileItem::distantPast());
    EXPECT_TRUE(gone.isHidden);
    EXPECT_FALSE(gone.contentType.has_value());

    const QString path = writeFile(folder() + QStringLiteral("/a.txt"), "x");
    const FileItem before(QUrl::fromLocalFile(path));
    writeFile(path, "longer");
    const FileItem after(QUrl::fromLocalFile(path));
    EXPECT_EQ(before, after);
    EXPECT_EQ(qHash(before), qHash(after));
    EXPECT_NE(before.size, after.size);

    struct Case
    {
        QString name;
        bool folder;
        QString shown;
    };
    for (const Case &c : std::vector<Case>{{"rapor.docx", false, "rapor"},
                                           {"proje.eski", true, "proje.eski"},
                                           {"arşiv.tar.gz", false, "arşiv.tar"},
                                           {".gitignore", false, ".gitignore"},
                                           {"README", false, "README"}}) {
        FileItem::Values v;
        v.isDirectory = c.folder;
        const FileItem item(QUrl::fromLocalFile("/x/" + c.name), v);
        EXPECT_EQ(item.displayName(false), c.shown);
        EXPECT_EQ(item.displayName(true), c.name);
    }
}

// Items keep their folder's path once and make the URL when asked: it must be the URL the name's
// bytes give, for plain names, names that are no UTF-8, plain names in a folder that is not, and
// odd characters; an item a read made and one made from its URL are the same item.
TEST_F(FileItemTest, UrlsAndPathsComeBackFromTheNamesBytes)
{
    const QByteArray base = QFile::encodeName(folder());
    const QByteArray odd = QFile::encodeName(scratch()) + "/kat\xe9";
    ASSERT_EQ(::mkdir(base.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    const QList<QByteArray> names = {"düz.txt", "caf\xe9.txt", "caf\xef\xbf\xbd.txt", "yüzde %41 #1?.md"};
    for (const QByteArray &folderBytes : {base, odd}) {
        for (const QByteArray &name : names) {
            const QByteArray file = folderBytes + '/' + name;
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        const auto read = DirectoryReader::readNow(FileSystem::urlFromNative(folderBytes));
        ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(read));
        QList<QByteArray> seen;
        for (const FileItemPtr &item : std::get<QList<FileItemPtr>>(read)) {
            const QByteArray native = item->nativePath();
            SCOPED_TRACE(native.toStdString());
            seen.append(native.mid(folderBytes.size() + 1));
            EXPECT_EQ(item->url(), FileSystem::urlFromNative(native));
            EXPECT_EQ(FileSystem::nativePath(item->url()), native);
            EXPECT_EQ(item->path(), QFile::decodeName(native));
            const FileItem again(item->url());
            EXPECT_EQ(again, *item);
            EXPECT_EQ(qHash(again), qHash(*item));
            EXPECT_EQ(again.nativePath(), native);
            EXPECT_EQ(again.name, item->name);
        }
        std::sort(seen.begin(), seen.end());
        QList<QByteArray> expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    }
    // The twin whose name is the U+FFFD text is another item.
    const FileItem latin(FileSystem::urlFromNative(base + "/caf\xe9.txt"));
    const FileItem twin(FileSystem::urlFromNative(base + "/caf\xef\xbf\xbd.txt"));
    EXPECT_EQ(latin.name, twin.name);
    EXPECT_FALSE(latin == twin);
    // Qt's own removal cannot name these.
    std::filesystem::remove_all(std::filesystem::path(base.toStdString()));
    std::filesystem::remove_all(std::filesystem::path(odd.toStdString()));
}

namespace {

class CountingWorkspace final : public Workspace
{
public:
    QIcon drawnIconForContentType(const QString &) const override
    {
        ++fetches;
        return {};
    }
    QIcon drawnIconForFolder() const override
    {
        ++fetches;
        return {};
    }
    QIcon drawnIconForFile(const QString &) const override
    {
        ++fetches;
        return {};
    }
    mutable int fetches = 0;
};

} // namespace

TEST_F(FileItemTest, IconCacheSharesIconsByLook)
{
    CountingWorkspace ws;
    IconCache::reset();
    const QString dir = folder();
    QDir().mkpath(dir + "/d1");
    QDir().mkpath(dir + "/d2");
    QDir().mkpath(dir + "/X.app");
    writeFile(dir + "/a.txt", "a");
    writeFile(dir + "/b.txt", "b");
    ASSERT_EQ(::symlink("d1", QFile::encodeName(dir + "/link").constData()), 0);
    for (const char *name : {"d1", "d2", "a.txt", "b.txt"})
        IconCache::icon(FileItem(QUrl::fromLocalFile(dir + "/" + name)), ws);
    EXPECT_EQ(ws.fetches, 2);
    const FileItem app(QUrl::fromLocalFile(dir + "/X.app"));
    const FileItem link(QUrl::fromLocalFile(dir + "/link"));
    // A folder named like a package is a folder: it shares their icon.
    EXPECT_EQ(IconCache::key(app), "dir");
    EXPECT_EQ(IconCache::key(link), "p:" + dir + "/link");
    IconCache::icon(app, ws);
    IconCache::icon(link, ws);
    IconCache::icon(link, ws);
    EXPECT_EQ(ws.fetches, 3);
    IconCache::reset();
}

// A large folder is read on several threads and its names are numbered there: the items keep
// the system's order, and sorting by those numbers gives exactly what sorting by names gives
// (equal names — "a" and "A" under a case-blind order — keep their places), in every key.
TEST_F(FileItemTest, LargeReadKeepsOrderAndItsNameNumbersSortAsNames)
{
    QDir().mkpath(folder());
    QStringList written;
    for (int i = 0; i < 6000; ++i) {
        const QString name = i % 7 == 0   ? QStringLiteral("Ä%1").arg(i % 50)
                             : i % 5 == 0 ? QStringLiteral("a%1").arg(i % 40)
                             : i % 3 == 0 ? QStringLiteral("A%1").arg(i % 40)
                                          : QStringLiteral("Dosya %1.txt").arg(i);
        if (written.contains(name))
            continue;
        written.append(name);
        if (i % 11 == 0)
            QDir().mkpath(folder() + '/' + name);
        else
            writeFile(folder() + '/' + name, QByteArray(i % 13, 'x'));
    }
    const auto result = DirectoryReader::readNow(QUrl::fromLocalFile(folder()));
    const QList<FileItemPtr> items = std::get<QList<FileItemPtr>>(result);
    ASSERT_EQ(items.size(), written.size());

    QStringList system = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    QStringList read;
    for (const FileItemPtr &item : items)
        read.append(item->name);
    EXPECT_EQ(read, system); // one readdir order, whatever the threads

    const auto [ranked, plain] = rankedAndPlain(items);
    ASSERT_NE(ranked.front().rankSet, 0u);
    for (const FileSortKey key : FileSortKeys::allCases())
        for (const bool ascending : {true, false})
            EXPECT_EQ(FileSorting::sortedOrder(ranked, key, ascending), FileSorting::sortedOrder(plain, key, ascending))
                << FileSortKeys::rawValue(key).toStdString() << ascending;

    // Items of two reads are never ordered by numbers that mean nothing across them.
    const auto again = DirectoryReader::readNow(QUrl::fromLocalFile(folder()));
    std::vector<SortableEntry> mixed = {std::get<QList<FileItemPtr>>(again).first()->sortEntry()};
    mixed.insert(mixed.end(), ranked.begin(), ranked.begin() + 100);
    std::vector<SortableEntry> mixedPlain = mixed;
    for (SortableEntry &e : mixedPlain) {
        e.rankSet = 0;
    }
    EXPECT_EQ(FileSorting::sortedOrder(mixed, FileSortKey::name, true),
              FileSorting::sortedOrder(mixedPlain, FileSortKey::name, true));
}

// Names come in batches made into items on several threads, and are numbered through buckets cut
// by sampled names: counts around a batch, and a folder of several buckets where most names sort
// as equal (case variants of one name), which must share one number whichever bucket is cut.
TEST_F(FileItemTest, LargeReadsLoseNoEntryAtBatchEdgesAndShareNumbersAcrossBuckets)
{
    for (const int count : {2047, 2048, 2049, 4097, 40000}) {
        SCOPED_TRACE(count);
        const QString dir = folder() + QString::number(count);
        QDir().mkpath(dir);
        const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        QStringList written;
        QSet<QString> variants;
        for (int i = 0; i < count; ++i) {
            QString name;
            if (count > 20000 && i < 34000) {
                // 16 letters (no "i", whose capital differs in Turkish), each capitalised or not.
                name = QStringLiteral("abcdefghjklmnopq");
                for (int bit = 0; bit < 16; ++bit)
                    if (i & (1 << bit))
                        name[bit] = name[bit].toUpper();
                variants.insert(name);
            } else {
                name = i % 9 == 0 ? QStringLiteral("Ödev %1").arg(i) : QStringLiteral("Dosya %1.txt").arg(i);
            }
            written.append(name);
            const QByteArray bytes = name.toUtf8();
            if (i % 50 == 0) {
                ASSERT_EQ(::mkdirat(fd, bytes.constData(), 0755), 0);
            } else {
                const int file = ::openat(fd, bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(file, 0);
                ::close(file);
            }
        }
        ::close(fd);
        const auto result = DirectoryReader::readNow(QUrl::fromLocalFile(dir));
        const QList<FileItemPtr> items = std::get<QList<FileItemPtr>>(result);
        QStringList read;
        for (const FileItemPtr &item : items)
            read.append(item->name);
        EXPECT_EQ(read, QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted));
        QStringList sortedRead = read;
        QStringList sortedWritten = written;
        sortedRead.sort();
        sortedWritten.sort();
        EXPECT_EQ(sortedRead, sortedWritten);
        std::set<qint64> variantRanks;
        std::vector<SortableEntry> ranked;
        std::vector<SortableEntry> plain;
        for (const FileItemPtr &item : items) {
            if (variants.contains(item->name))
                variantRanks.insert(item->nameRank);
            ranked.push_back(item->sortEntry());
            SortableEntry e = item->sortEntry();
            e.rankSet = 0;
            plain.push_back(e);
        }
        if (!variants.isEmpty()) {
            EXPECT_EQ(variantRanks.size(), 1u);
        }
        for (const bool ascending : {true, false})
            EXPECT_EQ(FileSorting::sortedOrder(ranked, FileSortKey::name, ascending),
                      FileSorting::sortedOrder(plain, FileSortKey::name, ascending));
        QDir(dir).removeRecursively();
    }
}

// A large read of plain names numbers them by keys made without the collator, and names that are
// not plain by the collator's keys, in the same buckets: the numbers must still sort as the
// names do, and names equal to the collator share one whichever way each was keyed ("5" and the
// full-width "５", "a" and "A").
TEST_F(FileItemTest, LargeReadsNumberPlainAndOtherNamesAlike)
{
    QDir().mkpath(folder());
    const int fd = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    QStringList written;
    for (int i = 0; i < 54000; ++i) {
        const int n = i / 9;
        QString name;
        switch (i % 9) {
        case 0:
            name = QStringLiteral("Ödev %1").arg(n);
            break;
        case 1:
            name = QStringLiteral("Dosya %1.txt").arg(n).replace(QLatin1Char('5'), QChar(0xFF15));
            break;
        case 2:
            name = QStringLiteral("DOSYA %1.TXT").arg(n);
            break;
        case 3:
            name = QStringLiteral("dosya 0%1.txt").arg(n);
            break;
        case 4:
            name = QStringLiteral("Işık %1").arg(n);
            break;
        default:
            name = QStringLiteral("Dosya %1.txt").arg(n);
            break;
        }
        written.append(name);
        const int file = ::openat(fd, name.toUtf8().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    ::close(fd);
    const auto result = DirectoryReader::readNow(QUrl::fromLocalFile(folder()));
    const QList<FileItemPtr> items = std::get<QList<FileItemPtr>>(result);
    ASSERT_EQ(items.size(), QSet<QString>(written.begin(), written.end()).size());
    const auto [ranked, plain] = rankedAndPlain(items);
    ASSERT_NE(ranked.front().rankSet, 0u);
    for (const bool ascending : {true, false})
        EXPECT_EQ(FileSorting::sortedOrder(ranked, FileSortKey::name, ascending),
                  FileSorting::sortedOrder(plain, FileSortKey::name, ascending));
    // Equal names share their number.
    std::vector<int> byRank(items.size());
    std::iota(byRank.begin(), byRank.end(), 0);
    std::sort(byRank.begin(), byRank.end(),
              [&](int a, int b) { return items[a]->nameRank < items[b]->nameRank; });
    int shared = 0;
    for (size_t k = 1; k < byRank.size(); ++k) {
        const FileItem &a = *items[byRank[k - 1]];
        const FileItem &b = *items[byRank[k]];
        ASSERT_EQ(a.nameRank == b.nameRank, TurkishText::compareNames(a.name, b.name) == 0)
            << a.name.toStdString() << " | " << b.name.toStdString();
        shared += a.nameRank == b.nameRank ? 1 : 0;
    }
    EXPECT_GT(shared, 1000); // the case and leading-zero twins above
}
