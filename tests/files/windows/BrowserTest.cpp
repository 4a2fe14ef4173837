#include "DeepTree.h"
#include "TestWait.h"
#include "FilesWindowsFixture.h"
#include "ManualThumbnails.h"
#include "shared/FileError.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViews.h"
#include "files/windows/DeepSearch.h"
#include "files/windows/PropertiesWindow.h"
#include "platform/Defaults.h"
#include "platform/KeyDownMonitor.h"
#include "platform/ThumbnailGenerator.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>
#include <fcntl.h>
#include <unistd.h>

namespace {

FileItemPtr browserTestItem(const QString &name, bool folder = false, qint64 size = 0, bool hidden = false)
{
    FileItem::Values values;
    values.isDirectory = folder;
    values.isHidden = hidden;
    values.fileSize = size;
    values.contentModificationDate = QDateTime(QDate(2024, 3, 5), QTime(14, 5));
    return std::make_shared<FileItem>(QUrl::fromLocalFile(QStringLiteral("/d/") + name), values);
}

QStringList browserTestNames(const QList<FileItemPtr> &items)
{
    QStringList names;
    for (const FileItemPtr &item : items)
        names.append(item->name);
    return names;
}

// Runs the real main loop until `done` holds or five seconds pass.
// Thirty seconds at most: a search of a few thousand entries under the sanitizers on a loaded
// machine can take longer than five.
template <typename F> bool browserTestWait(F done)
{
    return TestWait::until(done, 30000);
}

} // namespace

TEST(BrowserRules, FilterHideAndSort)
{
    const QList<FileItemPtr> all = {
        browserTestItem("b.txt", false, 5),   browserTestItem("Zeta", true),
        browserTestItem("a.txt", false, 9),   browserTestItem(".gizli", false, 1, true),
        browserTestItem("Alfa", true),        browserTestItem("çay.md", false, 2),
        browserTestItem("cadı.md", false, 2), browserTestItem("A.txt", false, 9),
    };
    struct Case
    {
        const char *name;
        QString query;
        bool hidden;
        FileSortKey key;
        bool ascending;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"name up, folders first",
         "",
         false,
         FileSortKey::name,
         true,
         {"Alfa", "Zeta", "a.txt", "A.txt", "b.txt", "cadı.md", "çay.md"}},
        {"name down, folders still first",
         "",
         false,
         FileSortKey::name,
         false,
         {"Zeta", "Alfa", "çay.md", "cadı.md", "b.txt", "a.txt", "A.txt"}}, // equal names keep their order
        {"size ties by name",
         "",
         false,
         FileSortKey::size,
         true,
         {"Alfa", "Zeta", "cadı.md", "çay.md", "b.txt", "a.txt", "A.txt"}},
        {"hidden shown",
         "",
         true,
         FileSortKey::name,
         true,
         {"Alfa", "Zeta", ".gizli", "a.txt", "A.txt", "b.txt", "cadı.md", "çay.md"}},
        {"wildcard", "*.TXT", false, FileSortKey::name, true, {"a.txt", "A.txt", "b.txt"}},
        {"substring", " lf ", false, FileSortKey::name, true, {"Alfa"}},
        {"ç against c", "ca", false, FileSortKey::name, true, {"cadı.md", "çay.md"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            browserTestNames(BrowserRules::shown(all, std::nullopt, c.query, c.hidden, c.key, c.ascending)),
            c.expected)
            << c.name;
    // Search results are not filtered by name again.
    EXPECT_EQ(browserTestNames(BrowserRules::shown(all, QList<FileItemPtr>{all[0]}, "zzz", false,
                                                   FileSortKey::name, true)),
              QStringList{"b.txt"});
}

// Lists past the size that is filtered and sorted on several threads give what one pass over them
// with the plain comparison gives: no row lost or doubled at the slices' edges.
TEST(BrowserRules, LargeListsFilterAndSortAsThePlainPassDoes)
{
    const QStringList names = {"Rapor", "rapor", "çay.md", "Cadı", "ılık.txt", "İz", "b"};
    QList<FileItemPtr> all;
    for (int i = 0; i < 70001; ++i)
        all.append(browserTestItem(names[i % names.size()] + QString::number(i % 997), i % 11 == 3, (i * 31) % 7,
                                   i % 5 == 1));
    struct Case
    {
        QString query;
        bool hidden;
        FileSortKey key;
        bool ascending;
    };
    const QList<Case> cases = {
        {"", true, FileSortKey::name, true},
        {"", false, FileSortKey::size, false},
        {"rapor", false, FileSortKey::name, false},
    };
    for (const Case &c : cases) {
        const NameFilter::Query filter(c.query);
        QList<FileItemPtr> expected;
        for (const FileItemPtr &item : all)
            if ((c.hidden || !item->isHidden) && (c.query.isEmpty() || filter.matches(item->name)))
                expected.append(item);
        std::stable_sort(expected.begin(), expected.end(), [&](const FileItemPtr &a, const FileItemPtr &b) {
            return FileSorting::areInIncreasingOrder(a->sortEntry(), b->sortEntry(), c.key, c.ascending);
        });
        const QList<FileItemPtr> shown = BrowserRules::shown(all, std::nullopt, c.query, c.hidden, c.key, c.ascending);
        EXPECT_GT(shown.size(), 65536 / 8) << c.query.toStdString();
        EXPECT_TRUE(shown == expected) << c.query.toStdString() << " " << shown.size() << " rows, " << expected.size()
                                       << " expected";
    }
}

TEST(BrowserRules, MessagesAndStatus)
{
    using BrowserRules::Message;
    BrowserRules::MessageInput input;
    EXPECT_EQ(BrowserRules::message(input), (Message{true, "folder", "Bu klasör boş.", false}));
    input.query = "rap";
    EXPECT_EQ(BrowserRules::message(input).text,
              QStringLiteral("“rap” ile eşleşen öğe yok.\nAlt klasörlerde aramak için Enter'e basın."));
    input.deepShown = true;
    input.deepRunning = true;
    EXPECT_EQ(BrowserRules::message(input).text, QStringLiteral("Aranıyor…"));
    input.deepRunning = false;
    EXPECT_EQ(BrowserRules::message(input).text, QStringLiteral("Eşleşen öğe bulunamadı."));
    input.shownEmpty = false;
    EXPECT_FALSE(BrowserRules::message(input).visible);

    struct ErrorCase
    {
        FileError error;
        QString symbol;
    };
    const QList<ErrorCase> errors = {
        {FileError::reading(EACCES, "/x"), "lock"}, // 257 over POSIX 13
        {FileError::writing(EPERM, "/x"), "lock"},  // 513 over POSIX 1
        {FileError::cocoa(FileError::readNoPermission), "lock"},
        {FileError::reading(ETIMEDOUT, "/x"), "wifi.exclamationmark"},
        {FileError::posix(ENETDOWN), "wifi.exclamationmark"},
        {FileError::reading(ENOENT, "/x"), "exclamationmark.triangle"},
    };
    for (const ErrorCase &c : errors) {
        input.loadError = c.error;
        const Message message = BrowserRules::message(input);
        EXPECT_EQ(message.symbol, c.symbol) << c.error.code;
        EXPECT_TRUE(message.retry);
    }

    EXPECT_EQ(BrowserRules::statusText(0, {}, 2), QStringLiteral("0 öğe    2 gizli"));
    EXPECT_EQ(
        BrowserRules::statusText(3, {browserTestItem("a", false, 1500), browserTestItem("b", false, 500)}, 0),
        QStringLiteral("3 öğe    2 öğe seçildi  2,0 KB"));
    EXPECT_EQ(
        BrowserRules::statusText(3, {browserTestItem("a", false, 1500), browserTestItem("k", true)}, -1),
        QStringLiteral("3 öğe    2 öğe seçildi"));
}

TEST(BrowserRules, DropRule)
{
    using BrowserRules::Drop;
    struct Case
    {
        const char *name;
        Drop drop;
        int operation;
    };
    const QStringList file = {"/a/x.txt"};
    const QList<Case> cases = {
        {"nothing dragged", {{}, "/b", 23, true, false, false}, 0},
        {"same volume moves", {file, "/b", 23, true, false, false}, 16},
        {"other volume copies", {file, "/b", 23, false, false, false}, 1},
        {"⌥ copies", {file, "/b", 23, true, true, false}, 1},
        {"⌘ moves across volumes", {file, "/b", 23, false, false, true}, 16},
        {"⌥ wins over ⌘", {file, "/b", 23, false, true, true}, 1},
        {"mask 21 inside", {file, "/b", 21, true, false, false}, 16},
        {"mask 1: copy only", {file, "/b", 1, true, false, false}, 1},
        {"mask 4: generic follows the kind", {file, "/b", 4, true, false, false}, 16},
        {"mask 4 across volumes", {file, "/b", 4, false, false, false}, 1},
        {"mask 0", {file, "/b", 0, true, false, false}, 0},
        {"into itself", {{"/a/k"}, "/a/k", 23, true, false, false}, 0},
        {"into a descendant", {{"/a/k"}, "/a/k/l", 23, true, false, false}, 0},
        {"already there", {file, "/a", 23, true, false, false}, 0},
        {"already there with ⌥ copies", {file, "/a", 23, true, true, false}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserRules::dropOperation(c.drop), c.operation) << c.name;
}

TEST(BrowserRules, ListKeys)
{
    using A = BrowserRules::KeyAction;
    const quint64 opt = KeyDownEvent::optionFlag, cmd = KeyDownEvent::commandFlag,
                  sh = KeyDownEvent::shiftFlag;
    struct Case
    {
        const char *name;
        quint32 code;
        quint64 flags;
        QString chars;
        bool icons;
        A action;
    };
    const QList<Case> cases = {
        {"Return", 36, 0, "\r", false, A::open},
        {"⇧Return", 36, sh, "\r", false, A::open},
        {"⌘Return", 36, cmd, "\r", false, A::openNewTab},
        {"⌥Return", 36, opt, "\r", false, A::properties},
        {"⌥⌘Return", 36, opt | cmd, "\r", false, A::openNewTab},
        {"keypad Enter", 76, 0, "\r", false, A::open},
        {"Delete", 51, 0, "\x7f", false, A::backIfAny},
        {"⇧Delete", 51, sh, "\x7f", false, A::none},
        {"Escape", 53, 0, "\x1b", false, A::escape},
        {"F5", 96, KeyDownEvent::functionFlag, "", false, A::reload},
        {"Forward Delete", 117, KeyDownEvent::functionFlag, "", false, A::trash},
        {"F2", 120, KeyDownEvent::functionFlag, "", false, A::rename},
        {"⌥←", 123, opt | KeyDownEvent::functionFlag, "", false, A::back},
        {"⌥→", 124, opt, "", false, A::forward},
        {"⌥↑", 126, opt, "", false, A::up},
        {"⌥⇧↑", 126, opt | sh, "", false, A::none},
        {"letter in the table", 0, 0, "a", false, A::none},
        {"letter in the grid", 0, 0, "a", true, A::typeSelect},
        {"⇧ letter in the grid", 0, sh, "A", true, A::typeSelect},
        {"⌥ letter in the grid", 0, opt, "å", true, A::none},
        {"arrow in the grid", 125, 0, QString(QChar(0xF701)), true, A::none},
        {"space in the grid", 49, 0, " ", true, A::typeSelect},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserRules::keyAction(c.code, c.flags, c.chars, c.icons), c.action) << c.name;
}

TEST_F(FilesWindowsTest, ReadsAreMatchedToTheirRequest)
{
    // A reader that completes when the test says so.
    QList<std::pair<QUrl, std::function<void(const DirectoryReader::Result &)>>> pending;
    BrowserViewController::setReader([&pending](const QUrl &folder, auto completion) {
        pending.append({folder, completion});
    });
    const QString a = mkdir(QStringLiteral("a"));
    const QString b = mkdir(QStringLiteral("b"));
    writeFile(a + QStringLiteral("/bir.txt"), "1");
    FilesWindowController *w = openAt(a);
    BrowserViewController *browser = w->browser();
    browser->reload(true, false);
    ASSERT_EQ(pending.size(), 2);
    writeFile(a + QStringLiteral("/iki.txt"), "2");
    pending[1].second(DirectoryReader::readNow(pending[1].first)); // the later read first
    EXPECT_EQ(browserTestNames(browser->shown()), (QStringList{"bir.txt", "iki.txt"}));
    EXPECT_FALSE(browser->isLoading());
    pending[0].second(QList<FileItemPtr>{}); // the earlier one is stale
    EXPECT_EQ(browser->shown().size(), 2);

    // A read for a folder left is dropped.
    browser->reload(true, false);
    w->navigate(b);
    pending[2].second(DirectoryReader::readNow(pending[2].first));
    EXPECT_TRUE(browser->shown().isEmpty());
    EXPECT_TRUE(browser->isLoading());
}

// A large folder is filtered and sorted off the main thread: until its rows come, the browser
// counts as loading (no "empty folder" message), the selection survives each re-sort, only the
// latest of several requests is shown, and a new item's rename waits for its row.
TEST_F(FilesWindowsTest, LargeFoldersSortOffTheMainThread)
{
    BrowserViewController::setBackgroundSortThreshold(1);
    const auto restore = qScopeGuard([] { BrowserViewController::setBackgroundSortThreshold(20000); });
    const QString folder = mkdir(QStringLiteral("büyük"));
    writeFile(folder + QStringLiteral("/b.txt"), "bb");
    writeFile(folder + QStringLiteral("/Dosya 10"), "1");
    writeFile(folder + QStringLiteral("/Dosya 2"), "12345");
    writeFile(folder + QStringLiteral("/.gizli"), "x");
    mkdir(QStringLiteral("büyük/Klasör"));
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    const auto settled = [&] {
        return browserTestWait([&] {
            scheduler.runPending();
            return !browser->isLoading();
        });
    };
    EXPECT_TRUE(browser->isLoading());
    EXPECT_FALSE(browser->isMessageVisible());
    ASSERT_TRUE(settled());
    EXPECT_EQ(browserTestNames(browser->shown()), (QStringList{"Klasör", "b.txt", "Dosya 2", "Dosya 10"}));
    EXPECT_EQ(browser->statusText(), QStringLiteral("4 öğe    1 gizli"));

    const QString chosen = folder + QStringLiteral("/Dosya 2");
    browser->select({chosen}, false);
    browser->setSort(FileSortKey::size, false);
    EXPECT_EQ(browser->selectedPaths(), QStringList{chosen}); // the old rows until the new ones come
    ASSERT_TRUE(settled());
    EXPECT_EQ(browserTestNames(browser->shown()), (QStringList{"Klasör", "Dosya 2", "b.txt", "Dosya 10"}));
    EXPECT_EQ(browser->selectedPaths(), QStringList{chosen});

    // Two requests before either is done: the second one's order is what shows.
    browser->setSort(FileSortKey::name, true);
    browser->setSort(FileSortKey::name, false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(browserTestNames(browser->shown()), (QStringList{"Klasör", "Dosya 10", "Dosya 2", "b.txt"}));
    EXPECT_EQ(browser->selectedPaths(), QStringList{chosen});

    browser->newItem(FileOps::NewKind::folder);
    ASSERT_TRUE(browserTestWait([&] {
        scheduler.runPending();
        return browser->isRenaming();
    }));
    EXPECT_EQ(browser->selectedPaths(), QStringList{folder + QStringLiteral("/Yeni Klasör")});
    QTest::keyClick(browser->renameEditor(), Qt::Key_Escape);
}

TEST_F(FilesWindowsTest, FollowsChangesMadeByOthers)
{
    const QString folder = mkdir(QStringLiteral("izlenen"));
    FilesWindowController *w = openAt(folder);
    EXPECT_TRUE(w->browser()->isMessageVisible());
    EXPECT_EQ(w->browser()->messageText(), QStringLiteral("Bu klasör boş."));
    writeFile(folder + QStringLiteral("/yeni.txt"), "x");
    ASSERT_TRUE(browserTestWait([&] {
        scheduler.advance(0.3);
        return w->browser()->shown().size() == 1;
    }));
    EXPECT_FALSE(w->browser()->isMessageVisible());
    EXPECT_EQ(w->browser()->statusText(), QStringLiteral("1 öğe"));
}

TEST_F(FilesWindowsTest, FilterAndHiddenCounts)
{
    const QString folder = mkdir(QStringLiteral("liste"));
    writeFile(folder + QStringLiteral("/.a"), "x");
    writeFile(folder + QStringLiteral("/.b"), "x");
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    EXPECT_EQ(browser->messageText(), QStringLiteral("Bu klasör boş."));
    EXPECT_EQ(browser->statusText(), QStringLiteral("0 öğe    2 gizli"));
    writeFile(folder + QStringLiteral("/Rapor.txt"), "12345");
    browser->reload(true, false);
    w->search()->setText(QStringLiteral("yok"));
    EXPECT_EQ(browser->query(), QStringLiteral("yok"));
    EXPECT_TRUE(browser->messageText().startsWith(QStringLiteral("“yok” ile eşleşen öğe yok.")));
    w->search()->setText(QString());
    browser->selectItem(0);
    EXPECT_EQ(browser->statusText(), QStringLiteral("1 öğe    1 öğe seçildi  5 bayt    2 gizli"));
    // Another folder clears the filter; the same folder keeps it.
    w->search()->setText(QStringLiteral("Rap"));
    browser->show(folder, {});
    EXPECT_EQ(browser->query(), QStringLiteral("Rap"));
}

TEST_F(FilesWindowsTest, TableAndGridViews)
{
    // A saved layout that showed the location column does not show it.
    {
        QTableView probe;
        QStandardItemModel model(1, 5);
        probe.setModel(&model);
        probe.setColumnHidden(1, false);
        settings.write(FilesPrefs::Settings::columnsState, probe.horizontalHeader()->saveState());
    }
    const QString folder = mkdir(QStringLiteral("görünüm"));
    mkdir(QStringLiteral("görünüm/Klasör A"));
    writeFile(folder + QStringLiteral("/.gizli"), "x");
    writeFile(folder + QStringLiteral("/not.txt"), "12");
    settings.setShowHidden(true);
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    DetailsTableView *table = browser->table();
    EXPECT_TRUE(table->isColumnHidden(BrowserViewController::locationColumn));
    QAbstractItemModel *model = table->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, BrowserViewController::nameColumn).data().toString(),
              QStringLiteral("Klasör A"));
    EXPECT_EQ(model->index(0, BrowserViewController::sizeColumn).data().toString(), QString());
    EXPECT_EQ(model->index(0, BrowserViewController::kindColumn).data().toString(), QStringLiteral("Klasör"));
    EXPECT_EQ(model->index(2, BrowserViewController::sizeColumn).data().toString(), QStringLiteral("2 bayt"));
    EXPECT_TRUE(model->index(1, 0).data(BrowserModel::DimmedRole).toBool()); // hidden
    EXPECT_FALSE(model->index(2, 0).data(BrowserModel::DimmedRole).toBool());
    clipboard.write({QUrl::fromLocalFile(folder + QStringLiteral("/not.txt"))}, true);
    EXPECT_TRUE(model->index(2, 0).data(BrowserModel::DimmedRole).toBool()); // cut

    // A deep search shows the location column; a filter change hides it again.
    w->search()->setText(QStringLiteral("not"));
    browser->startDeepSearch();
    EXPECT_FALSE(table->isColumnHidden(BrowserViewController::locationColumn));
    EXPECT_TRUE(browserTestWait([&] { return !browser->deepSearch()->isRunning(); }));
    EXPECT_EQ(browser->shown().size(), 1);
    EXPECT_EQ(browser->searchStatusText(), QStringLiteral("1 sonuç"));
    w->search()->setText(QStringLiteral("no"));
    EXPECT_TRUE(table->isColumnHidden(BrowserViewController::locationColumn));
    EXPECT_FALSE(browser->isDeepSearchActive());

    // The name column takes the width the other columns leave, also after a saved layout.
    table->resize(900, 300);
    QApplication::processEvents();
    int others = 0;
    for (int c = 0; c < BrowserViewController::columnCount; ++c)
        if (c != BrowserViewController::nameColumn && !table->isColumnHidden(c))
            others += table->columnWidth(c);
    EXPECT_EQ(table->columnWidth(BrowserViewController::nameColumn), table->viewport()->width() - others);

    // Switching the presentation keeps the selection.
    w->search()->setText(QString());
    browser->selectItem(2);
    w->setViewMode(QStringLiteral("icons"), false);
    EXPECT_EQ(browser->activeView(), browser->collection());
    EXPECT_EQ(browser->selectedIndexes(), QList<int>{2});
    // Every grid cell has the room of two lines of its name, short names first or not.
    IconsCollectionView *grid = browser->collection();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid->visualRect(grid->model()->index(row, 0)).size(), QSize(108, 116)) << row;
}

TEST_F(FilesWindowsTest, DeepSearchWalk)
{
    const QString root = mkdir(QStringLiteral("ağaç"));
    writeFile(root + QStringLiteral("/not.txt"), "x");
    writeFile(root + QStringLiteral("/a/b/NOT2.TXT"), "x");
    writeFile(root + QStringLiteral("/.gizli/not3.txt"), "x");
    writeFile(root + QStringLiteral("/Araç.app/Contents/not4.txt"), "x");
    writeFile(root + QStringLiteral("/proje.bundle/not5.txt"), "x");
    QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/a/b/döngü"));

    auto run = [](const QString &from, const QString &query, bool hidden) {
        auto search = DeepSearch::make(QUrl::fromLocalFile(from), query, hidden);
        QStringList found;
        int finals = 0;
        search->onBatch = [&](const QList<FileItemPtr> &items, bool finished) {
            for (const FileItemPtr &item : items)
                found.append(item->location == QLatin1String(".") ? item->name
                                                                   : item->location + '/' + item->name);
            finals += finished ? 1 : 0;
        };
        search->start();
        browserTestWait([&] { return finals == 1; });
        found.sort();
        // The same search on this thread, as the print runs it, finds the same.
        QStringList now;
        int nowFinals = 0;
        DeepSearch::runNow(QUrl::fromLocalFile(from), query, hidden, false,
                           [&](const QList<FileItemPtr> &items, bool finished) {
                               for (const FileItemPtr &item : items)
                                   now.append(item->location == QLatin1String(".")
                                                  ? item->name
                                                  : item->location + '/' + item->name);
                               nowFinals += finished ? 1 : 0;
                           });
        now.sort();
        EXPECT_EQ(now, found);
        EXPECT_EQ(nowFinals, 1);
        return std::pair{found, finals};
    };
    // Folders named like another system's packages are folders: entered as any other.
    const QStringList inPackageLike{"Araç.app/Contents/not4.txt", "a/b/NOT2.TXT", "not.txt", "proje.bundle/not5.txt"};
    EXPECT_EQ(run(root, "*.txt", false).first, inPackageLike);
    EXPECT_EQ(run(root, "*.txt", true).first, QStringList{".gizli/not3.txt"} + inPackageLike);
    EXPECT_EQ(run(root, "araç", false).first, QStringList{"Araç.app"});
    EXPECT_EQ(run(root, "döngü", false).first, QStringList{"a/b/döngü"}); // reported, not followed
    // A root reached through a link still gives relative locations.
    QFile::link(root, scratch() + QStringLiteral("/bağ"));
    EXPECT_EQ(run(scratch() + QStringLiteral("/bağ"), "not2", false).first, QStringList{"a/b/NOT2.TXT"});
    // A missing root: one final delivery, empty.
    const auto missing = run(root + QStringLiteral("/yok"), "x", false);
    EXPECT_TRUE(missing.first.isEmpty());
    EXPECT_EQ(missing.second, 1);

    // Names long and short one after another, one not ASCII and one not UTF-8 at all: every item
    // keeps its own name, decoded as the file system's names are.
    const QString names = mkdir(QStringLiteral("adlar"));
    QStringList expected{QStringLiteral("uzun-bir-rapor-adı.txt"), QStringLiteral("r.txt"),
                         QStringLiteral("rapor-ortanca.txt"), QStringLiteral("RAPOR.TXT"),
                         QStringLiteral("a-much-longer-ascii-report-name.txt")};
    for (const QString &name : expected)
        writeFile(names + QLatin1Char('/') + name, "x");
    const QByteArray broken = QByteArray("bozuk-\xff-rapor.txt");
    const QByteArray brokenPath = QFile::encodeName(names) + '/' + broken;
    const int fd = ::open(brokenPath.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    expected << QFile::decodeName(broken);
    expected.sort();
    EXPECT_EQ(run(names, "*.txt", false).first, expected);
}

// Deeper than the walk keeps folders open: every level is still listed, a folder named like a
// package is entered as any other, and each match's location and address name the folder it was found in.
// Deeper than a path may be long (40-byte names, 150 levels): found all the same.
TEST_F(FilesWindowsTest, DeepSearchVeryDeepTree)
{
    const QString root = mkdir(QStringLiteral("derin"));
    constexpr int depth = 150;
    const QByteArray name = QByteArray(36, 'k') + "-";
    QString relative;
    QStringList expected;
    ASSERT_TRUE(makeDeepChain(root, depth, name, [&](int fd, int level) {
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + QString::fromLatin1(name) +
                    QString::number(level);
        if (level % 25 == 0) {
            const QByteArray file = "Hedef-" + QByteArray::number(level) + ".md";
            writeFileAt(fd, file.constData(), "x");
            expected << relative + QLatin1Char('/') + QString::fromLatin1(file);
        }
        if (level == 140 && ::mkdirat(fd, "Paket.app", 0755) == 0) {
            const int package = ::openat(fd, "Paket.app", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            writeFileAt(package, "hedef-içeride.md", "x");
            ::close(package);
            expected << relative + QStringLiteral("/Paket.app/hedef-içeride.md");
        }
    }));
    ASSERT_GT(QFile::encodeName(root + '/' + expected.last()).size(), 4096);
    auto search = DeepSearch::make(QUrl::fromLocalFile(root), QStringLiteral("hedef*"), false);
    QStringList found;
    bool finished = false;
    search->onBatch = [&](const QList<FileItemPtr> &items, bool last) {
        for (const FileItemPtr &item : items) {
            found << item->location + '/' + item->name;
            EXPECT_EQ(item->url().toLocalFile(), root + '/' + item->location + '/' + item->name);
            EXPECT_FALSE(item->isDirectory);
        }
        finished = last;
    };
    search->start();
    ASSERT_TRUE(browserTestWait([&] { return finished; }));
    found.sort();
    expected.sort();
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected);
    removeDeepTree(root);
}

TEST_F(FilesWindowsTest, DeepSearchLimitAndCancel)
{
    const QString root = mkdir(QStringLiteral("çok"));
    for (int i = 0; i < DeepSearch::resultLimit; ++i)
        QFile(root + QStringLiteral("/f%1").arg(i)).open(QIODevice::WriteOnly);
    auto search = DeepSearch::make(QUrl::fromLocalFile(root), "f", false);
    int count = 0;
    bool finished = false;
    search->onBatch = [&](const QList<FileItemPtr> &items, bool last) {
        count += int(items.size());
        finished = last;
    };
    search->start();
    ASSERT_TRUE(browserTestWait([&] { return finished; }));
    EXPECT_EQ(count, DeepSearch::resultLimit);
    EXPECT_TRUE(search->isTruncated());
    // On this thread: batches as the clock says, one final, the same limit.
    double tick = 0;
    int nowCount = 0, nowBatches = 0, nowFinals = 0;
    EXPECT_TRUE(DeepSearch::runNow(
        QUrl::fromLocalFile(root), "f", false, true,
        [&](const QList<FileItemPtr> &items, bool last) {
            nowCount += int(items.size());
            ++nowBatches;
            nowFinals += last ? 1 : 0;
        },
        [&tick] { return tick += 0.01; }));
    EXPECT_EQ(nowCount, DeepSearch::resultLimit);
    EXPECT_EQ(nowFinals, 1);
    EXPECT_GT(nowBatches, 2);

    // Cancelled with a batch queued: the batch arrives, no final delivery follows.
    double now = 0;
    auto cancelled = DeepSearch::make(QUrl::fromLocalFile(root), "f", false);
    cancelled->clock = [&now] { return now += 0.3; }; // every entry past the interval
    int batches = 0;
    bool last = false;
    cancelled->onBatch = [&](const QList<FileItemPtr> &, bool final) {
        ++batches;
        last = last || final;
        cancelled->cancel();
    };
    cancelled->start();
    ASSERT_TRUE(browserTestWait([&] { return batches > 0; }));
    // The walk has ended and all it posted has arrived: a marker queued after it runs after it.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    bool marker = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(browserTestWait([&] { return marker; }));
    EXPECT_GE(batches, 1);
    EXPECT_FALSE(last);
    EXPECT_FALSE(cancelled->isRunning());
}

TEST_F(FilesWindowsTest, GridCellsShowThumbnailsWhileOnScreen)
{
    const QString folder = mkdir(QStringLiteral("resimler"));
    writeFile(folder + QStringLiteral("/deniz.png"), "png");
    writeFile(folder + QStringLiteral("/dağ.png"), "png");
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    w->setViewMode(QStringLiteral("icons"), false);
    IconsCollectionView *grid = browser->collection();
    ASSERT_TRUE(browserTestWait([&] { return thumbnails.find("deniz.png") && thumbnails.find("dağ.png"); }));
    EXPECT_EQ(grid->thumbnailCells().size(), 2);

    // The picture replaces the icon of its cell.
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    thumbnails.find("deniz.png")->completion(red);
    scheduler.runPending();
    int row = 0;
    while (browser->shown().at(row)->name != QStringLiteral("deniz.png"))
        ++row;
    const QIcon icon = grid->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(64, 64).toImage().pixelColor(32, 32), QColor(Qt::red));

    // Cells that leave the screen cancel what they still wait for.
    w->setViewMode(QStringLiteral("details"), false);
    ASSERT_TRUE(browserTestWait([&] { return grid->thumbnailCells().isEmpty(); }));
    EXPECT_TRUE(thumbnails.find("dağ.png")->cancelled);
    EXPECT_FALSE(thumbnails.find("deniz.png")->cancelled);
}

// The desktop's thumbnailers get a file's name only as a whole argument: one that puts it inside a
// larger argument (a shell's command text) is never run, and the file keeps its type icon.
TEST_F(FilesWindowsTest, AFileNameNeverBecomesAThumbnailersCode)
{
    ThumbnailGenerator real;
    thumbnails.passTo = &real;
    const QString folder = mkdir(QStringLiteral("belgeler"));
    const QString marker = scratch() + QStringLiteral("/çalıştı");
    const QString args = scratch() + QStringLiteral("/args");
    QImage green(300, 300, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString picture = scratch() + QStringLiteral("/made.png");
    ASSERT_TRUE(green.save(picture, "PNG"));
    const QString tool = writeScript(programs() + QStringLiteral("/ps-thumbnailer"),
                                     "printf '%s\\n' \"$@\" > '" + QFile::encodeName(args) + "'\ncp '"
                                         + QFile::encodeName(picture) + "' \"$3\"\n");
    const QString thumbnailers = XdgDirs::current().dataHome + QStringLiteral("/thumbnailers");
    // A field code inside a larger argument, quoted or bare: neither runs.
    writeFile(thumbnailers + QStringLiteral("/kabuk.thumbnailer"),
              "[Thumbnailer Entry]\nExec=sh -c \"touch '" + QFile::encodeName(marker)
                  + "'; cp %i %o\"\nMimeType=application/pdf;\n");
    const QString otherMarker = scratch() + QStringLiteral("/bu da");
    const QString marking = writeScript(programs() + QStringLiteral("/rtf-thumbnailer"),
                                        "touch '" + QFile::encodeName(otherMarker) + "'\n");
    writeFile(thumbnailers + QStringLiteral("/yapışık.thumbnailer"),
              "[Thumbnailer Entry]\nExec=" + QFile::encodeName(marking) + " --file=%u %o\nMimeType=application/rtf;\n");
    // Whole arguments expand; the size and "%%" may stand inside one.
    writeFile(thumbnailers + QStringLiteral("/ps.thumbnailer"),
              "[Thumbnailer Entry]\nExec=" + QFile::encodeName(tool) + " -s=%s %i %o 100%% %%i\n"
                  "MimeType=application/postscript;\n");
    writeFile(folder + QStringLiteral("/y;cd;touch x;.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    writeFile(folder + QStringLiteral("/z;cd;touch x;.rtf"), "{\\rtf1\\ansi x}\n");
    const QString ps = writeFile(folder + QStringLiteral("/a b;c.ps"), "%!PS-Adobe-3.0\n");

    FilesWindowController *w = openAt(folder);
    w->window()->show();
    w->setViewMode(QStringLiteral("icons"), false);
    BrowserViewController *browser = w->browser();
    IconsCollectionView *grid = browser->collection();
    auto iconOf = [&](const QString &name) {
        int row = 0;
        while (browser->shown().at(row)->name != name)
            ++row;
        return grid->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(64, 64).toImage();
    };
    auto isGreen = [&](const QString &name) {
        const QImage image = iconOf(name);
        return image.width() > 32 && image.pixelColor(32, 32) == QColor(Qt::green);
    };
    ASSERT_TRUE(browserTestWait([&] {
        scheduler.runPending();
        return isGreen(QStringLiteral("a b;c.ps"));
    }));
    // What was asked for the other two has ended.
    ASSERT_TRUE(browserTestWait([&] {
        scheduler.runPending();
        return thumbnails.passed >= 3 && thumbnails.passedDone == thumbnails.passed;
    }));
    scheduler.runPending();
    EXPECT_FALSE(isGreen(QStringLiteral("y;cd;touch x;.pdf")));
    EXPECT_FALSE(isGreen(QStringLiteral("z;cd;touch x;.rtf")));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(otherMarker));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x")));

    QFile argsFile(args);
    ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(argsFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 5) << got.join(u'|').toStdString();
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("-s="))) << got[0].toStdString();
    EXPECT_GT(got[0].mid(3).toInt(), 0) << got[0].toStdString();
    EXPECT_EQ(got[1], ps);
    EXPECT_TRUE(got[2].endsWith(QStringLiteral(".png"))) << got[2].toStdString();
    EXPECT_EQ(got.mid(3), (QStringList{"100%", "%i"}));
    thumbnails.passTo = nullptr;
}

TEST_F(FilesWindowsTest, NamesInTheFoldersHiddenFileAreHidden)
{
    const QString folder = mkdir(QStringLiteral("gizlenen"));
    writeFile(folder + QStringLiteral("/açık.txt"), "x");
    writeFile(folder + QStringLiteral("/saklı.txt"), "x");
    mkdir(QStringLiteral("gizlenen/snap"));
    writeFile(folder + QStringLiteral("/.hidden"), "saklı.txt\r\nsnap\nolmayan\n");
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    QStringList names;
    for (const FileItemPtr &item : browser->shown())
        names.append(item->name);
    EXPECT_EQ(names, QStringList{QStringLiteral("açık.txt")});
    EXPECT_EQ(browser->statusText(), QStringLiteral("1 öğe    3 gizli"));
    const std::optional<PropertiesAttributes> saklı =
        PropertiesModel::readAttributes(folder + QStringLiteral("/saklı.txt"));
    ASSERT_TRUE(saklı);
    EXPECT_TRUE(saklı->hidden);
    EXPECT_FALSE(PropertiesModel::readAttributes(folder + QStringLiteral("/açık.txt"))->hidden);
}
