#include "../../support/ScopedLaunchArgs.h"
#include "FilesWindowsFixture.h"
#include "TestWait.h"
#include "WindowShots.h"
#include "XSession.h"
#include "files/engine/FileItem.h"
#include "files/engine/Places.h"
#include "files/windows/FilesSidebar.h"
#include "files/windows/PreviewViewController.h"
#include "files/windows/PropertiesWindow.h"
#include "files/engine/FileFormat.h"
#include "files/windows/BrowserViews.h"
#include "platform/views/FilePreviewView.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <functional>
#include <optional>

namespace {

template <typename F> bool sidePanelsWait(F done)
{
    return TestWait::until(done, 5000);
}

QStringList sidePanelsTitles(const SidebarNodePtr &header)
{
    QStringList titles;
    for (const SidebarNodePtr &child : header->children)
        titles.append(child->title);
    return titles;
}

QStringList sidePanelsMenu(QMenu *menu)
{
    QStringList titles;
    if (!menu)
        return {QStringLiteral("(menü yok)")};
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    delete menu;
    return titles;
}

VolumeInfo sidePanelsVolume(const QString &name, bool root, bool removable, bool network, qint64 total = 0)
{
    VolumeInfo volume;
    volume.url = QUrl::fromLocalFile(root ? QStringLiteral("/") : QStringLiteral("/media/") + name);
    volume.name = name;
    volume.isRoot = root;
    volume.isRemovable = removable;
    volume.isNetwork = network;
    volume.total = total;
    return volume;
}

} // namespace

TEST_F(FilesWindowsTest, SidebarSectionsAndHighlight)
{
    const QString docs = mkdir(QStringLiteral("Documents"));
    const QString project = mkdir(QStringLiteral("Proje"));
    FilesWindowController *w = openAt(home());
    SidebarViewController *sidebar = w->sidebar();
    const QList<SidebarNodePtr> roots = sidebar->roots();
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0]->title, QStringLiteral("Hızlı Erişim"));
    EXPECT_EQ(sidePanelsTitles(roots[0]), QStringList{"Klasörü buraya sürükleyin"});
    EXPECT_EQ(roots[0]->children.first()->kind, SidebarNode::Kind::placeholder);

    // A folder both pinned and a place: the pin row is selected.
    files.quickAccess().pin({QUrl::fromLocalFile(docs), QUrl::fromLocalFile(project)});
    ASSERT_EQ(roots[0]->children.size(), 2);
    EXPECT_EQ(roots[0]->children[1]->symbol, QStringLiteral("pin"));
    w->navigate(docs);
    EXPECT_EQ(sidebar->selectedNode(), roots[0]->children[0]);
    // A rebuild keeps the selection and does not navigate.
    const qsizetype history = w->backList().size();
    files.quickAccess().pin({QUrl::fromLocalFile(home())}, 0);
    EXPECT_EQ(sidebar->selectedNode(), roots[0]->children[1]);
    EXPECT_EQ(w->backList().size(), history);
    // A folder with no row selects none.
    w->navigate(project + QStringLiteral("/../Proje"));
    EXPECT_EQ(sidebar->selectedNode(), roots[0]->children[2]);
    w->navigate(scratch());
    EXPECT_EQ(sidebar->selectedNode(), nullptr);

    // The launch override replaces what is shown, never the stored list.
    const ScopedLaunchArgs launch({"Tessaran", "--files-pins", project + ":"});
    sidebar->reload();
    EXPECT_EQ(sidePanelsTitles(sidebar->roots()[0]), QStringList{"Proje"});
    EXPECT_EQ(files.quickAccess().paths().size(), 3);
}

// The sections keep their model and say what is true on this system: the root file system under
// "Aygıtlar", named by its label or else "Dosya Sistemi" in the sidebar, the address bar and the
// properties panel alike; no Applications place where there is no such folder.
TEST_F(FilesWindowsTest, SidebarDevicesAndPlacesOfThisSystem)
{
    VolumeStore &volumes = files.volumes();
    const auto scan = [&](const QList<Volumes::Values> &values) {
        volumes.setScanner([values] { return values; });
        volumes.rescan();
        // The scan ends on a worker thread and posts its result to the main queue.
        ASSERT_TRUE(waitUntil(
            [&] {
                scheduler.runPending();
                return volumes.volumes() == VolumeStore::volumesFrom(values);
            },
            30000));
    };
    const auto restore = qScopeGuard([&] {
        scan({});
        volumes.setScanner({});
    });
    // The standard folders as xdg-user-dirs writes them for an English session; all but Music
    // and Desktop made. A folder that is not there has no row, as in GTK's file dialogs: it would
    // lead to a folder "not found".
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
              "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    for (const char *folder : {"Documents", "Downloads", "Pictures", "Videos"})
        mkdir(QString::fromLatin1(folder));
    FilesWindowController *w = openAt(home());
    SidebarViewController *sidebar = w->sidebar();
    const QList<SidebarNodePtr> roots = sidebar->roots();
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[1]->title, QStringLiteral("Konumlar"));
    EXPECT_EQ(roots[2]->title, QStringLiteral("Aygıtlar"));
    EXPECT_EQ(sidePanelsTitles(roots[1]),
              (QStringList{"Ev", "Belgeler", "İndirilenler", "Resimler", "Videolar", "Uygulamalar"}));
    mkdir(QStringLiteral("Music"));
    sidebar->reload();
    EXPECT_EQ(sidePanelsTitles(sidebar->roots()[1]),
              (QStringList{"Ev", "Belgeler", "İndirilenler", "Resimler", "Müzik", "Videolar", "Uygulamalar"}));

    const auto rootNames = [&] {
        PropertiesModel model({QUrl::fromLocalFile(QStringLiteral("/"))});
        PropertiesView view(&model, files.volumes(), workspace);
        w->address()->setURL(QStringLiteral("/"));
        return QStringList{sidePanelsTitles(sidebar->roots()[2]).value(0), w->address()->crumbs().value(0).title,
                           view.name(), PropertiesWindow::title({QUrl::fromLocalFile(QStringLiteral("/"))}, files.volumes())};
    };
    Volumes::Values system;
    system.path = QStringLiteral("/");
    system.isRootFileSystem = true;
    scan({system});
    EXPECT_EQ(rootNames(), (QStringList{"Dosya Sistemi", "Dosya Sistemi", "Dosya Sistemi", "Dosya Sistemi Özellikleri"}));
    system.name = QStringLiteral("Sistem");
    scan({system});
    EXPECT_EQ(rootNames(), (QStringList{"Sistem", "Sistem", "Sistem", "Sistem Özellikleri"}));
    EXPECT_EQ(sidebar->roots()[2]->children.value(0)->kind, SidebarNode::Kind::volume);

    // A selected place keeps its symbol: drawn in the selection's text colour, not in the accent
    // the selection is filled with.
    const QPalette palette = sidebar->outline()->palette();
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected}) {
        const QImage image = sidebar->itemOf(sidebar->roots()[1]->children[0])->icon(0).pixmap(16, mode).toImage();
        const QColor expected =
            palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::Highlight);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                    ++inked;
                    // Edges blend by a step or two.
                    EXPECT_LE(std::max({std::abs(c.red() - expected.red()), std::abs(c.green() - expected.green()),
                                        std::abs(c.blue() - expected.blue())}),
                              3)
                        << mode << " at " << x << "," << y;
                }
        EXPECT_GT(inked, 10) << mode;
    }

    // Where the system has an application folder, the place leads there.
    QDir().mkpath(root() + QStringLiteral("/Applications"));
    sidebar->reload();
    EXPECT_EQ(sidePanelsTitles(sidebar->roots()[1]).last(), QStringLiteral("Uygulamalar"));
}

TEST_F(FilesWindowsTest, SidebarClicksAndMenus)
{
    const QString docs = mkdir(QStringLiteral("Documents"));
    const QString project = mkdir(QStringLiteral("Proje"));
    files.quickAccess().pin({QUrl::fromLocalFile(project)});
    FilesWindowController *w = openAt(home());
    SidebarViewController *sidebar = w->sidebar();
    const SidebarNodePtr pin = sidebar->roots()[0]->children[0];
    QTreeWidgetItem *pinRow = sidebar->itemOf(pin);

    // ⌘-click on a row not selected: a tab opens, this window stays and keeps its highlight.
    sidebar->outline()->setCurrentItem(pinRow); // selection change under ⌘ is simulated below
    w->navigate(home());
    sidebar->rowClicked(pinRow, true);
    EXPECT_EQ(w->current(), home());
    EXPECT_EQ(windows.count(), 2);
    EXPECT_EQ(windows.controllers().last()->current(), project);
    // A plain click navigates.
    sidebar->rowClicked(pinRow, false);
    EXPECT_EQ(w->current(), project);

    EXPECT_EQ(sidePanelsMenu(sidebar->menu(pinRow, nullptr)),
              (QStringList{"Aç", "Yeni sekmede aç", "Yeni pencerede aç", "—", "Hızlı Erişim'den kaldır", "—",
                           "Terminal'de aç", "Dosya yöneticisinde göster", "Özellikler"}));
    EXPECT_EQ(sidePanelsMenu(sidebar->menu(sidebar->itemOf(sidebar->roots()[0]), nullptr)),
              QStringList{"(menü yok)"});
    // A place already pinned has no pin item; one not pinned has it.
    files.quickAccess().pin({QUrl::fromLocalFile(home())});
    const SidebarNodePtr homePlace = sidebar->roots()[1]->children[0];
    EXPECT_FALSE(sidePanelsMenu(sidebar->menu(sidebar->itemOf(homePlace), nullptr))
                     .contains("Hızlı Erişim'e sabitle"));
    const SidebarNodePtr other = sidebar->roots()[1]->children[1];
    EXPECT_TRUE(
        sidePanelsMenu(sidebar->menu(sidebar->itemOf(other), nullptr)).contains("Hızlı Erişim'e sabitle"));
    Q_UNUSED(docs);
}

TEST(SidebarRules, EjectAndDrops)
{
    EXPECT_FALSE(SidebarRules::canEject(sidePanelsVolume("Macintosh HD", true, true, false)));
    EXPECT_FALSE(SidebarRules::canEject(sidePanelsVolume("Veri", false, false, false)));
    EXPECT_TRUE(SidebarRules::canEject(sidePanelsVolume("USB", false, true, false)));
    EXPECT_TRUE(SidebarRules::canEject(sidePanelsVolume("Ağ", false, false, true)));

    using D = SidebarRules::Drop;
    using R = SidebarRules::DropResult;
    const QList<QUrl> one = {QUrl::fromLocalFile("/a")};
    struct Case
    {
        const char *name;
        D drop;
        R result;
    };
    const QList<Case> cases = {
        {"nothing dragged", {D::Target::quick, 0, false, -1, {}, true, 0}, {}},
        {"folders between pins link", {D::Target::quick, 1, false, -1, one, true, 0}, {2, false, -1}},
        {"a pin between pins moves", {D::Target::quick, 1, true, -1, one, true, 0}, {16, false, -1}},
        {"a file between pins", {D::Target::quick, 1, false, -1, one, false, 0}, {}},
        {"the top level", {D::Target::none, -1, false, -1, one, true, 0}, {}},
        {"placeholder", {D::Target::placeholder, -1, false, -1, one, true, 0}, {2, true, 0}},
        {"a file on the placeholder", {D::Target::placeholder, -1, false, -1, one, false, 0}, {}},
        {"files on a row follow the browser",
         {D::Target::place, -1, false, -1, one, false, 1},
         {1, false, -1}},
        {"files on a volume refused by the browser", {D::Target::volume, -1, false, -1, one, false, 0}, {}},
        {"a pin onto a pin lands before it", {D::Target::pin, -1, true, 2, one, true, 0}, {16, true, 2}},
        {"a pin onto a place", {D::Target::place, -1, true, -1, one, true, 16}, {}},
        {"on a header", {D::Target::header, -1, false, -1, one, true, 0}, {}},
        {"between places", {D::Target::header, 1, false, -1, one, true, 0}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarRules::validate(c.drop), c.result) << c.name;
}

TEST_F(FilesWindowsTest, SidebarPinDrops)
{
    QStringList pins;
    for (const char *name : {"A", "B", "C"})
        pins.append(mkdir(QString::fromLatin1(name)));
    files.quickAccess().pin(
        {QUrl::fromLocalFile(pins[0]), QUrl::fromLocalFile(pins[1]), QUrl::fromLocalFile(pins[2])});
    FilesWindowController *w = openAt(home());
    SidebarViewController *sidebar = w->sidebar();
    auto drop = [&](const QString &path, int index) {
        EXPECT_TRUE(sidebar->acceptDrop({QUrl::fromLocalFile(path)}, true, sidebar->roots()[0], index, 21));
        return sidePanelsTitles(sidebar->roots()[0]);
    };
    EXPECT_EQ(drop(pins[2], 0), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(drop(pins[2], 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(drop(pins[2], 1), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(drop(pins[1], 1), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(drop(pins[1], 1), (QStringList{"A", "B", "C"})); // where it stands: unchanged
    // A file is refused between pins.
    const QString file = writeFile(home() + QStringLiteral("/f.txt"), "x");
    EXPECT_FALSE(sidebar->acceptDrop({QUrl::fromLocalFile(file)}, false, sidebar->roots()[0], 0, 21));

    // A pin drag ending with no operation outside the window unpins; inside it stays.
    QWidget *window = sidebar->outline()->window();
    auto puffs = [] {
        QList<QWidget *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("files.disappearingItem") && widget->isVisible())
                found.append(widget);
        return found;
    };
    sidebar->pinDragEnded(pins[0], false, window->frameGeometry().center());
    EXPECT_EQ(files.quickAccess().paths().size(), 3);
    EXPECT_TRUE(puffs().isEmpty());
    // Unpinned by dropping it nowhere: a puff of 32 by 32 centred on the drop point, gone soon.
    const QPoint outside = window->frameGeometry().bottomRight() + QPoint(50, 50);
    sidebar->pinDragEnded(pins[0], false, outside);
    EXPECT_EQ(files.quickAccess().paths(), (QStringList{pins[1], pins[2]}));
    ASSERT_EQ(puffs().size(), 1);
    EXPECT_EQ(puffs().first()->geometry(), QRect(outside - QPoint(16, 16), QSize(32, 32)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return puffs().isEmpty(); }, 3000));
}

TEST(VolumeRows, BarAndCell)
{
    EXPECT_FALSE(VolumeUsageBar::isAlarm(0.9));
    EXPECT_TRUE(VolumeUsageBar::isAlarm(0.9001));
    EXPECT_EQ(VolumeUsageBar::filledWidth(0, 100, 4), 4);     // a dot
    EXPECT_EQ(VolumeUsageBar::filledWidth(1.5, 100, 4), 100); // full
    EXPECT_EQ(VolumeUsageBar::filledWidth(0.5, 100, 4), 50);

    VolumeCell cell;
    cell.configure(sidePanelsVolume("USB", false, true, false, 0), nullptr);
    EXPECT_TRUE(cell.bar()->isHidden());
    EXPECT_TRUE(cell.detailLabel()->isHidden());
    EXPECT_FALSE(cell.ejectButton()->isHidden());
    EXPECT_EQ(cell.toolTip(), QStringLiteral("/media/USB\n"));
    cell.configure(sidePanelsVolume("Macintosh HD", true, true, false, 1000), nullptr);
    EXPECT_FALSE(cell.bar()->isHidden());
    EXPECT_TRUE(cell.ejectButton()->isHidden());
}

// The row's look: a 13-point name cut at its end before the eject button, a secondary detail
// line cut likewise, the bar running to 6 points from the row's end whether or not the eject
// button shows, and the button in the secondary colour rather than the text's.
TEST(VolumeRows, CellLook)
{
    VolumeCell cell;
    VolumeInfo usb = sidePanelsVolume(QStringLiteral("Çok uzun adlı bir harici disk bölümü"), false, true, false,
                                      64'000'000'000);
    usb.available = 1'000'000'000;
    cell.configure(usb, nullptr);
    cell.resize(200, 42);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));

    EXPECT_EQ(cell.nameLabel()->font().pointSizeF(), KitPaint::font(13).pointSizeF());
    EXPECT_EQ(cell.detailLabel()->font().pointSizeF(), KitPaint::font(10).pointSizeF());
    EXPECT_TRUE(cell.nameLabel()->shownText().endsWith(QStringLiteral("…")))
        << cell.nameLabel()->shownText().toStdString();
    EXPECT_LE(cell.nameLabel()->geometry().right() + 1, cell.ejectButton()->geometry().left() - 4);
    EXPECT_EQ(cell.ejectButton()->geometry().right() + 1, 200 - 4);
    EXPECT_EQ(cell.bar()->geometry().right() + 1, 200 - 6);
    EXPECT_EQ(cell.bar()->geometry().left(), cell.nameLabel()->geometry().left());
    EXPECT_EQ(cell.bar()->geometry().top(), cell.nameLabel()->geometry().bottom() + 1 + 3);
    EXPECT_EQ(cell.detailLabel()->geometry().top(), cell.bar()->geometry().bottom() + 1 + 1);
    EXPECT_LE(cell.detailLabel()->geometry().bottom() + 1, 42);
    EXPECT_EQ(cell.detailLabel()->palette().color(QPalette::WindowText), SystemColor::secondaryLabel());
    cell.grab().save(WindowShots::path(QStringLiteral("files-volume-row.png")));

    cell.resize(120, 42);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell.detailLabel()->shownText().endsWith(QStringLiteral("…")))
        << cell.detailLabel()->shownText().toStdString();
    EXPECT_LE(cell.detailLabel()->geometry().right() + 1, 120 - 6);

    // The eject symbol's ink is the secondary colour.
    const QImage eject = cell.ejectButton()->icon().pixmap(QSize(10, 10)).toImage();
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < eject.height(); ++y)
        for (int x = 0; x < eject.width(); ++x)
            if (eject.pixelColor(x, y).alpha() > ink.alpha())
                ink = eject.pixelColor(x, y);
    ASSERT_GT(ink.alpha(), 0);
    const QColor secondary = SystemColor::secondaryLabel();
    EXPECT_NEAR(ink.red(), secondary.red(), 3) << ink.name().toStdString();
    EXPECT_NEAR(ink.green(), secondary.green(), 3) << ink.name().toStdString();
    EXPECT_NEAR(ink.blue(), secondary.blue(), 3) << ink.name().toStdString();

    // The root volume has no eject button; its bar still ends where a removable one's does.
    VolumeInfo root = sidePanelsVolume(QStringLiteral("Sistem"), true, false, false, 1000);
    cell.configure(root, nullptr);
    cell.resize(200, 42);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.bar()->geometry().right() + 1, 200 - 6);
}

namespace {

// A window of its own that takes any drop and keeps what the drag offered and what was done.
class SidePanelsDropProbe final : public QWidget
{
public:
    SidePanelsDropProbe() { setAcceptDrops(true); }
    std::optional<Qt::DropActions> offered;
    std::optional<Qt::DropAction> done;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        offered = event->possibleActions();
        // As another file manager would: a move where one is offered.
        if (event->possibleActions() & Qt::MoveAction)
            event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->possibleActions() & Qt::MoveAction)
            event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (event->possibleActions() & Qt::MoveAction)
            event->setDropAction(Qt::MoveAction);
        done = event->dropAction();
        event->accept();
    }
};

// Calls back when a drag object is made as a child of the watched widget.
class SidePanelsOnDrag final : public QObject
{
public:
    explicit SidePanelsOnDrag(std::function<void()> made) : m_made(std::move(made)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The child is not yet what it will be: looked at once the current event is done.
        if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] {
                if (!m_called && watched && watched->findChild<QDrag *>()) {
                    m_called = true;
                    m_made();
                }
            });
        return false;
    }

public:
    QObject *watched = nullptr;

private:
    std::function<void()> m_made;
    bool m_called = false;
};

} // namespace

// A pin dragged out of the window, with the mouse, is offered to others to copy or link, never
// to move: a pinned folder is not carried away by a drag that leaves the window.
TEST_F(FilesWindowsTest, SidebarRowsLeaveTheWindowToBeCopiedOrLinked)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "a real drag needs X11 (X11Pages.files_windows.sidebarDrag runs this)";
    TESSARAN_REQUIRE_X11();
    const QString pinned = mkdir(QStringLiteral("Sabit"));
    files.quickAccess().pin({QUrl::fromLocalFile(pinned)});
    FilesWindowController *w = openAt(home());
    QWidget *window = w->sidebar()->outline()->window();
    window->setGeometry(40, 40, 700, 500);
    window->show();
    SidePanelsDropProbe probe;
    probe.setGeometry(800, 100, 300, 300);
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));

    SidebarOutlineView *outline = w->sidebar()->outline();
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(outline); *it && !row; ++it)
        if (SidebarNodePtr node = w->sidebar()->nodeOf(*it); node && node->url == QUrl::fromLocalFile(pinned))
            row = *it;
    ASSERT_TRUE(row);
    const QPoint start = outline->visualItemRect(row).center();
    // Once the drag is made, its own loop runs: then the mouse goes over the other window and
    // lets go there.
    SidePanelsOnDrag onDrag([&] {
        const QPoint over = probe.rect().center();
        QTest::mouseMove(&probe, over - QPoint(10, 10));
        QTest::mouseMove(&probe, over);
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, over);
    });
    onDrag.watched = outline;
    outline->installEventFilter(&onDrag);
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(outline->viewport(), start + QPoint(QApplication::startDragDistance() + 5, 0));
    QTest::mouseMove(outline->viewport(), start + QPoint(QApplication::startDragDistance() + 15, 4));
    ASSERT_TRUE(sidePanelsWait([&] { return probe.done.has_value(); }));
    ASSERT_TRUE(probe.offered.has_value());
    EXPECT_EQ(*probe.offered, Qt::CopyAction | Qt::LinkAction);
    EXPECT_NE(*probe.done, Qt::MoveAction);
    EXPECT_TRUE(QFileInfo(pinned).isDir());
    // Taken elsewhere: still pinned.
    EXPECT_EQ(files.quickAccess().paths(), QStringList{pinned});
}

// A right click on a row, made through the X server, opens that row's menu and nothing else: the
// window stays in its folder and that folder keeps its row, whatever row was clicked (a place, a
// volume); one on a section's name opens nothing and keeps it too.
TEST_F(FilesWindowsTest, SidebarRightClickOpensTheMenuWithoutMoving)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "real clicks need X11 (X11Pages.files_windows.sidebarClicks runs this)";
    TESSARAN_REQUIRE_X11();
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    const QString docs = mkdir(QStringLiteral("Documents"));
    mkdir(QStringLiteral("Desktop"));
    VolumeStore &volumes = files.volumes();
    Volumes::Values system;
    system.path = QStringLiteral("/");
    system.isRootFileSystem = true;
    volumes.setScanner([system] { return QList<Volumes::Values>{system}; });
    const auto restore = qScopeGuard([&] { volumes.setScanner({}); });
    volumes.rescan();
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPending();
        return !volumes.volumes().isEmpty();
    }, 30000));
    FilesWindowController *w = openAt(docs);
    QWidget *window = w->sidebar()->outline()->window();
    window->setGeometry(40, 40, 900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SidebarViewController *sidebar = w->sidebar();
    SidebarOutlineView *outline = sidebar->outline();
    const SidebarNodePtr highlighted = sidebar->selectedNode();
    ASSERT_TRUE(highlighted && highlighted->title == QStringLiteral("Belgeler"));
    const qsizetype history = w->backList().size();

    const auto rowTitled = [&](const QString &title) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(outline); *it; ++it)
            if (const SidebarNodePtr node = sidebar->nodeOf(*it); node && node->title == title)
                return *it;
        return nullptr;
    };
    // Where the X server put the pointer, as the window heard it.
    struct PointerSeen : QObject {
        std::optional<QPointF> at;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
                at = static_cast<QSinglePointEvent *>(event)->position();
            return false;
        }
    } seen;
    window->windowHandle()->installEventFilter(&seen);
    const auto rightClick = [&](QTreeWidgetItem *row) {
        // Relative to the window itself: where the window manager put it may not have reached Qt
        // yet. A busy machine may still be laying the window out, so the click waits until the
        // window has heard the pointer arrive over the row.
        bool over = false;
        for (int attempt = 0; attempt < 5 && !over; ++attempt) {
            flush();
            const QPoint at = outline->viewport()->mapTo(window, outline->visualItemRect(row).center());
            seen.at.reset();
            XSession::run(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                           QString::number(window->winId()), QString::number(at.x() + attempt % 2),
                           QString::number(at.y())});
            over = waitUntil([&] {
                if (!seen.at)
                    return false;
                const QPoint inView = outline->viewport()->mapFrom(window, seen.at->toPoint());
                return outline->itemAt(inView) == row;
            }, 2000);
        }
        ASSERT_TRUE(over);
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
    };
    for (const QString &title : {QStringLiteral("Ev"), QStringLiteral("Masaüstü"), QStringLiteral("Dosya Sistemi")}) {
        SCOPED_TRACE(title.toStdString());
        QTreeWidgetItem *row = rowTitled(title);
        ASSERT_TRUE(row);
        rightClick(row);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }, 10000));
        EXPECT_EQ(menu->objectName(), QStringLiteral("files.sidebarMenu"));
        // The menu is the clicked row's: "Aç" takes the window there.
        EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("Aç"));
        menu->close();
        flush();
        EXPECT_EQ(w->current(), docs);
        EXPECT_EQ(sidebar->selectedNode(), highlighted);
        EXPECT_EQ(w->backList().size(), history);
    }
    rightClick(sidebar->itemOf(sidebar->roots()[1]));
    for (int turn = 0; turn < 5; ++turn)
        flush();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(sidebar->selectedNode(), highlighted);
    EXPECT_EQ(w->current(), docs);
}

TEST_F(FilesWindowsTest, PropertiesOnRealFiles)
{
    const QString folder = mkdir(QStringLiteral("özellik"));
    const QString small = writeFile(folder + QStringLiteral("/k.txt"), QByteArray(512, 'x'), 0644);
    const QString edge = writeFile(folder + QStringLiteral("/e.bin"), QByteArray(1000, 'x'));
    writeFile(folder + QStringLiteral("/iç/d.bin"), QByteArray(999, 'x'));
    QFile::link(folder, folder + QStringLiteral("/iç/döngü")); // a link to an ancestor inside
    QFile::link(folder, scratch() + QStringLiteral("/bağ"));

    auto rows = [](PropertiesWindow *window) {
        QMap<QString, QString> map;
        for (const auto &[label, value] : window->view()->rows())
            map.insert(label, value);
        return map;
    };
    auto finished = [](PropertiesWindow *window) {
        return sidePanelsWait([&] { return !window->model()->isComputing(); });
    };

    PropertiesWindow::show({QUrl::fromLocalFile(small)}, files.volumes(), workspace);
    PropertiesWindow *one = PropertiesWindow::open().last();
    EXPECT_EQ(one->windowTitle(), QStringLiteral("k.txt Özellikleri"));
    EXPECT_EQ(rows(one).value("Boyut"), QStringLiteral("0 bayt …"));
    ASSERT_TRUE(finished(one));
    EXPECT_EQ(rows(one).value("Boyut"), QStringLiteral("512 bayt"));
    EXPECT_FALSE(rows(one).contains("İçerik"));
    EXPECT_EQ(rows(one).value("İzinler"), QStringLiteral("rw-r--r--  (644)"));
    // Dates in the long style: day, month name, year and the time, with no weekday.
    EXPECT_EQ(PropertiesView::longDate(QDateTime(QDate(2024, 3, 5), QTime(14, 5))),
              QStringLiteral("5 Mart 2024 14:05"));
    EXPECT_TRUE(rows(one).value("Sahip").endsWith(QStringLiteral("Okuma ve yazma")));
    EXPECT_EQ(rows(one).value("Herkes"), QStringLiteral("Yalnız okuma"));

    // The kind is the list's Turkish description; "Belge" where there is none. The byte count is
    // grouped the Turkish way whatever the process's locale.
    EXPECT_EQ(one->view()->kind(), FileItem(QUrl::fromLocalFile(small)).kind);
    EXPECT_NE(one->view()->kind(), QStringLiteral("Belge"));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PropertiesWindow::show({QUrl::fromLocalFile(edge)}, files.volumes(), workspace);
    ASSERT_TRUE(finished(PropertiesWindow::open().last()));
    QLocale::setDefault(before);
    EXPECT_EQ(PropertiesWindow::open().last()->view()->kind(), QStringLiteral("Belge"));
    EXPECT_TRUE(rows(PropertiesWindow::open().last()).value("Boyut").endsWith(QStringLiteral(" (1.000 bayt)")));

    // A folder: its contents without itself; the link inside is a file, never followed.
    PropertiesWindow::show({QUrl::fromLocalFile(folder)}, files.volumes(), workspace);
    PropertiesWindow *dir = PropertiesWindow::open().last();
    EXPECT_EQ(dir->view()->kind(), QStringLiteral("Klasör"));
    ASSERT_TRUE(finished(dir));
    EXPECT_EQ(rows(dir).value("İçerik"), QStringLiteral("4 dosya, 1 klasör"));

    // A link to a folder as the single item: one file of the link's own size.
    PropertiesWindow::show({QUrl::fromLocalFile(scratch() + QStringLiteral("/bağ"))}, files.volumes(), workspace);
    PropertiesWindow *link = PropertiesWindow::open().last();
    ASSERT_TRUE(finished(link));
    EXPECT_FALSE(rows(link).contains("İçerik"));

    // Three items.
    PropertiesWindow::show(
        {QUrl::fromLocalFile(small), QUrl::fromLocalFile(edge), QUrl::fromLocalFile(folder)}, files.volumes(), workspace);
    PropertiesWindow *three = PropertiesWindow::open().last();
    EXPECT_EQ(three->windowTitle(), QStringLiteral("3 Öğenin Özellikleri"));
    EXPECT_EQ(three->view()->name(), QStringLiteral("3 öğe"));
    EXPECT_EQ(three->view()->kind(), QStringLiteral("Birden çok öğe"));
    ASSERT_TRUE(finished(three));
    EXPECT_EQ(rows(three).value("İçerik"), QStringLiteral("6 dosya, 2 klasör"));
    EXPECT_FALSE(rows(three).contains("İzinler"));

    // Attributes through a reader that poses as a hidden, locked, read-only file.
    PropertiesModel::setReader([](const QString &path) {
        std::optional<PropertiesAttributes> a = PropertiesModel::readAttributes(path);
        a->hidden = true;
        a->immutable = true;
        a->writable = false;
        return a;
    });
    PropertiesWindow::show({QUrl::fromLocalFile(small)}, files.volumes(), workspace);
    EXPECT_EQ(rows(PropertiesWindow::open().last()).value("Öznitelikler"),
              QStringLiteral("Gizli, Salt okunur, Kilitli"));
    PropertiesModel::setReader(nullptr);

    // Closing while counting publishes nothing more.
    PropertiesWindow::show({QUrl::fromLocalFile(folder)}, files.volumes(), workspace);
    PropertiesWindow *closing = PropertiesWindow::open().last();
    QPointer<PropertiesModel> model = closing->model();
    closing->close();
    EXPECT_FALSE(PropertiesWindow::open().contains(closing));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.isNull());
    for (PropertiesWindow *window : PropertiesWindow::open())
        window->close();
    EXPECT_TRUE(PropertiesWindow::open().isEmpty());
    flush();
}

// The sidebar's applications folder shows each program as the desktop's menu does: by its
// Turkish name, what the menu leaves out hidden (entries it does not list, the MIME cache beside
// them, a folder of programs it does not list), under the sidebar's own title; a double click
// starts a program.
TEST_F(FilesWindowsTest, ApplicationsFolderShowsProgramsByName)
{
    const QString applications = root() + QStringLiteral("/usr/share/applications");
    bool listed = false;
    for (const PlaceInfo &place : Places::all())
        listed = listed || (place.title == QStringLiteral("Uygulamalar") && place.url.toLocalFile() == applications);
    ASSERT_TRUE(listed) << "the sidebar's Uygulamalar is the applications folder";
    writeScript(programs() + QStringLiteral("/ateştilki"), "exit 0\n");
    const QByteArray app = "[Desktop Entry]\nType=Application\nIcon=ateştilki\n";
    writeFile(applications + QStringLiteral("/org.ornek.AtesTilki.desktop"),
              app + "Name=Firefly\nName[tr]=Ateş Tilki\nExec=ateştilki %u\n");
    writeFile(applications + QStringLiteral("/caja-browser.desktop"), app + "Name=Gizli\nExec=ateştilki\nNoDisplay=true\n");
    writeFile(applications + QStringLiteral("/kde-yalniz.desktop"), app + "Name=KDE\nExec=ateştilki\nOnlyShowIn=KDE;\n");
    writeFile(applications + QStringLiteral("/eksik.desktop"), app + "Name=Eksik\nExec=olmayan-program\n");
    writeFile(applications + QStringLiteral("/mimeinfo.cache"), "[MIME Cache]\n");
    // A screensaver's hacks live where PATH does not lead; a desktop's own subfolder of programs.
    writeFile(applications + QStringLiteral("/screensavers/abstractile.desktop"),
              app + "Name=Abstractile\nExec=abstractile -root\nNoDisplay=true\n");
    writeFile(applications + QStringLiteral("/screensavers/anemone.desktop"), app + "Name=Anemone\nExec=anemone -root\n");
    writeFile(applications + QStringLiteral("/kde4/ornek.desktop"), app + "Name=Örnek\nExec=ateştilki\n");

    FilesWindowController *w = openAt(applications);
    w->window()->resize(1000, 600);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    DetailsTableView *table = w->browser()->table();
    QStringList names;
    QStringList kinds;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        names << table->model()->index(row, BrowserViewController::nameColumn).data().toString();
        kinds << table->model()->index(row, BrowserViewController::kindColumn).data().toString();
    }
    ASSERT_EQ(names, (QStringList{QStringLiteral("kde4"), QStringLiteral("Ateş Tilki")}));
    EXPECT_EQ(kinds.last(), QStringLiteral("Uygulama"));
    EXPECT_TRUE(w->browser()->statusText().endsWith(QStringLiteral("5 gizli"))) << w->browser()->statusText().toStdString();
    EXPECT_EQ(w->window()->title(), QStringLiteral("Uygulamalar"));

    workspace.opened.clear();
    const QRect row = table->visualRect(table->model()->index(1, BrowserViewController::nameColumn));
    // The double click's first press selects the row, as a user's does.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
    scheduler.runPending();
    EXPECT_EQ(workspace.opened,
              (QList<QStringList>{{applications + QStringLiteral("/org.ornek.AtesTilki.desktop")}}));
}

// A picture clicked in the list is previewed under its name, size and date, as other files are.
TEST_F(FilesWindowsTest, PreviewPaneNamesAClickedPicture)
{
    const QString folder = mkdir(QStringLiteral("resimler"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/deniz.png")));
    FilesWindowController *w = openShownWithPreview(folder);
    ASSERT_TRUE(w);
    DetailsTableView *table = w->browser()->table();
    const QRect row = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    scheduler.advance(0.2);
    FilePreviewView *shown = w->preview()->quickLook();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind(), FilePreviewView::Kind::image);
    EXPECT_EQ(shown->captionName(), QStringLiteral("deniz.png"));
    const FileItemPtr item = w->browser()->shown().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(shown->captionDetail(), FileFormat::size(item->size) + QStringLiteral(" · ") + FileFormat::date(item->modified));
}

TEST_F(FilesWindowsTest, PreviewPane)
{
    const QString folder = mkdir(QStringLiteral("önizleme"));
    writeFile(folder + QStringLiteral("/a.txt"), QByteArray(1500, 'a'));
    writeFile(folder + QStringLiteral("/b.txt"), QByteArray(500, 'b'));
    mkdir(QStringLiteral("önizleme/klasör"));
    FilesWindowController *w = openAt(folder);
    PreviewViewController *preview = w->preview();
    preview->view();
    BrowserViewController *browser = w->browser();
    const QList<FileItemPtr> items = browser->shown(); // klasör, a.txt, b.txt

    EXPECT_EQ(preview->title(), PreviewViewController::placeholder);
    EXPECT_FALSE(preview->hasIcon());
    preview->show({items[1]});
    scheduler.advance(0.05);
    preview->show({items[2]});
    scheduler.advance(0.11);
    EXPECT_EQ(preview->renderCount(), 0);
    scheduler.advance(0.02);
    EXPECT_EQ(preview->renderCount(), 1);
    EXPECT_EQ(preview->shownURL(), items[2]->url());
    const int loads = preview->quickLook()->loadCount();
    preview->render({items[2]});
    EXPECT_EQ(preview->quickLook()->loadCount(), loads);

    preview->render({items[0]});
    EXPECT_EQ(preview->title(), QStringLiteral("klasör"));
    EXPECT_TRUE(preview->detail().startsWith(QStringLiteral("Klasör · ")));
    EXPECT_FALSE(preview->shownURL().has_value());
    preview->render(items);
    EXPECT_EQ(preview->title(), QStringLiteral("3 öğe seçildi"));
    EXPECT_EQ(preview->detail(), QStringLiteral("2,0 KB"));

    // Closing the window while a render waits: it never runs.
    preview->show({items[1]});
    const int renders = preview->renderCount();
    preview->tearDown();
    scheduler.advance(1);
    EXPECT_EQ(preview->renderCount(), renders);
}

TEST_F(FilesWindowsTest, SearchPrintThroughTheProgram)
{
    const QString root = mkdir(QStringLiteral("ara"));
    writeFile(root + QStringLiteral("/x.txt"), "x");
    writeFile(root + QStringLiteral("/a/b/y.TXT"), "y");
    writeFile(root + QStringLiteral("/.gizli.txt"), "h");
    writeFile(root + QStringLiteral("/proje.bundle/config.txt"), "c"); // a folder, searched as one
    // The print needs no display: it answers the same on the offscreen platform and with none.
    for (const bool offscreen : {true, false}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        if (offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran"),
                      {QStringLiteral("--files-search-print"), root, QStringLiteral("*.txt")});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << "offscreen " << offscreen;
        QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << "offscreen " << offscreen;
        EXPECT_EQ(lines.last(), QStringLiteral("derin arama: 3 sonuç"));
        lines.removeLast();
        lines.sort();
        EXPECT_EQ(lines, (QStringList{"a/b/y.TXT", "proje.bundle/config.txt", "x.txt"}));
    }
}
