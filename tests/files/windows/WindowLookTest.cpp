// How the file-manager window and its page look, checked on the drawn pixels and the laid-out
// widgets: the grid's cells, the list's pane, the sidebar's rows, the properties panel and the
// symbols of the menus.
#include "../../shell/LoggedModules.h"
#include "../../support/LookShots.h"
#include "../../support/TestWait.h"
#include "../../support/WindowShots.h"
#include "PageAudit.h"
#include "FilesWindowsFixture.h"
#include "ManualThumbnails.h"
#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "files/engine/IconCache.h"
#include "files/windows/BrowserViews.h"
#include "files/windows/FilesPageContent.h"
#include "files/windows/FilesSidebar.h"
#include "files/windows/PreviewViewController.h"
#include "files/windows/PropertiesWindow.h"
#include "platform/Defaults.h"
#include "platform/IconTheme.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/views/FilePreviewView.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "shell/MainWindow.h"
#include "ui/Appearance.h"
#include "ui/ScrollStyle.h"
#include "ui/SystemColor.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

namespace {

// Dark, nearly grey pixels: the text of a name on a light list (the test pictures are pure red
// and pure blue).
bool lookIsText(const QColor &c)
{
    const int high = std::max({c.red(), c.green(), c.blue()});
    const int low = std::min({c.red(), c.green(), c.blue()});
    return c.alpha() > 128 && high < 130 && high - low < 40;
}

bool lookIsColour(const QColor &c, const QColor &wanted)
{
    return std::abs(c.red() - wanted.red()) < 40 && std::abs(c.green() - wanted.green()) < 40 &&
           std::abs(c.blue() - wanted.blue()) < 40;
}

// The bounding box of the pixels of `image` inside `area` that `match` accepts.
template <typename Match> QRect lookInk(const QImage &image, const QRect &area, Match match)
{
    QRect box;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (match(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Opaque pixels of a symbol, row by row.
QList<int> lookRowInk(const QImage &symbol)
{
    QList<int> rows;
    for (int y = 0; y < symbol.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < symbol.width(); ++x)
            ink += qAlpha(symbol.pixel(x, y)) > 128;
        rows.append(ink);
    }
    return rows;
}

int lookRowOf(const QList<FileItemPtr> &items, const QString &name)
{
    for (int row = 0; row < items.size(); ++row)
        if (items[row]->name == name)
            return row;
    return -1;
}

// Until the panel's totals, counted on another thread, have come, and it is laid out with them.
void lookSettle(PropertiesWindow *panel)
{
    TestWait::until([&] { return !panel->model()->isComputing(); }, 30000);
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST_F(FilesWindowsTest, GridCellsAlignPicturesAndNames)
{
    Appearance::apply(Appearance::Mode::light);
    const QString folder = mkdir(QStringLiteral("hizalama"));
    writeFile(folder + QStringLiteral("/Kaya.png"), "png");
    writeFile(folder + QStringLiteral("/Kama.png"), "png");
    FilesWindowController *w = openAt(folder);
    w->setViewMode(QStringLiteral("icons"), false);
    FilesWindowHost *host = w->window()->host();
    WindowShots::showSettled(*host, QSize(1100, 720), [this] {
        scheduler.runPending();
        flush();
    });
    IconsCollectionView *grid = w->browser()->collection();
    grid->refreshThumbnails();
    ASSERT_TRUE(thumbnails.find(QStringLiteral("Kaya.png")) && thumbnails.find(QStringLiteral("Kama.png")));
    // A wide picture and a tall one, as the thumbnail maker gives them at twice the size.
    QImage wide(128, 48, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QImage tall(48, 128, QImage::Format_ARGB32);
    tall.fill(Qt::blue);
    thumbnails.find(QStringLiteral("Kaya.png"))->completion(wide);
    thumbnails.find(QStringLiteral("Kama.png"))->completion(tall);
    scheduler.runPending();
    flush();

    const QImage shot = grid->grab().toImage();
    const QPoint offset = grid->viewport()->pos();
    const QList<FileItemPtr> &items = w->browser()->shown();
    const QRect wideCell =
        grid->visualRect(grid->model()->index(lookRowOf(items, QStringLiteral("Kaya.png")), 0)).translated(offset);
    const QRect tallCell =
        grid->visualRect(grid->model()->index(lookRowOf(items, QStringLiteral("Kama.png")), 0)).translated(offset);
    ASSERT_EQ(wideCell.top(), tallCell.top()); // one row

    // Each picture sits in the middle of the cell's 64-point square, 8 below the cell's top.
    const QRect red = lookInk(shot, wideCell, [](const QColor &c) { return lookIsColour(c, Qt::red); });
    const QRect blue = lookInk(shot, tallCell, [](const QColor &c) { return lookIsColour(c, Qt::blue); });
    ASSERT_TRUE(red.isValid() && blue.isValid());
    EXPECT_EQ(red.size(), QSize(64, 24));
    EXPECT_EQ(blue.size(), QSize(24, 64));
    EXPECT_NEAR(red.center().y(), wideCell.top() + 8 + 32, 1);
    EXPECT_NEAR(blue.center().y(), tallCell.top() + 8 + 32, 1);
    EXPECT_NEAR(red.center().x(), wideCell.center().x(), 1);
    EXPECT_NEAR(blue.center().x(), tallCell.center().x(), 1);
    // No picture touches the list's top edge.
    EXPECT_GE(blue.top(), 16);

    // The names of a row (both led by a capital) start at one height, below the square.
    const QRect wideName = lookInk(shot, wideCell, lookIsText);
    const QRect tallName = lookInk(shot, tallCell, lookIsText);
    ASSERT_TRUE(wideName.isValid() && tallName.isValid());
    EXPECT_EQ(wideName.top(), tallName.top());
    EXPECT_GT(wideName.top(), wideCell.top() + 8 + 64);

    // A long name takes two lines at most, the second cut in its middle.
    QFont font = grid->font();
    font.setPixelSize(12);
    const int width = BrowserItemDelegate::nameArea(wideCell).width();
    EXPECT_EQ(BrowserItemDelegate::nameLines(QStringLiteral("Kaya.png"), font, width), QStringList{"Kaya.png"});
    const QStringList long_ = BrowserItemDelegate::nameLines(
        QStringLiteral("Yaz tatilinden kalan bütün fotoğrafların yeniden adlandırılmış son hali.png"), font, width);
    ASSERT_EQ(long_.size(), 2);
    EXPECT_TRUE(long_[1].contains(QChar(0x2026)) && long_[1].endsWith(QStringLiteral(".png"))) << long_[1].toStdString();
    for (const QString &line : long_)
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width);
}

// A document's thumbnail is a page, white as the light list under it: it stands on a frame there,
// while a white picture keeps its own edges.
TEST_F(FilesWindowsTest, DocumentPagesStandOutOfTheLightGrid)
{
    Appearance::apply(Appearance::Mode::light);
    const QString folder = mkdir(QStringLiteral("sayfalar"));
    writeFile(folder + QStringLiteral("/Rapor.pdf"), "%PDF-1.4");
    writeFile(folder + QStringLiteral("/Beyaz.png"), "png");
    FilesWindowController *w = openAt(folder);
    w->setViewMode(QStringLiteral("icons"), false);
    WindowShots::showSettled(*w->window()->host(), QSize(1100, 720), [this] {
        scheduler.runPending();
        flush();
    });
    IconsCollectionView *grid = w->browser()->collection();
    grid->refreshThumbnails();
    // Both as a thumbnailer makes them at twice the size: plain white.
    QImage page(90, 128, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (const QString &name : {QStringLiteral("Rapor.pdf"), QStringLiteral("Beyaz.png")}) {
        ASSERT_TRUE(thumbnails.find(name)) << name.toStdString();
        thumbnails.find(name)->completion(page);
    }
    scheduler.runPending();
    flush();

    const QImage shot = grid->grab().toImage();
    EXPECT_TRUE(shot.save(WindowShots::path(QStringLiteral("files-grid-pages.png"))));
    const QPoint offset = grid->viewport()->pos();
    const QList<FileItemPtr> &items = w->browser()->shown();
    const QColor ground = shot.pixelColor(offset + QPoint(4, 4));
    // The ring of pixels just outside where the page is drawn (45 × 64, centred in the square).
    const auto ringDarkness = [&](const QString &name) {
        const QRect cell = grid->visualRect(grid->model()->index(lookRowOf(items, name), 0)).translated(offset);
        const QRect drawn = BrowserItemDelegate::pictureRect(BrowserItemDelegate::pictureSquare(cell), QSize(45, 64));
        int darkest = 0;
        for (const QRect &edge : {QRect(drawn.left() - 1, drawn.top(), 1, drawn.height()),
                                  QRect(drawn.right() + 1, drawn.top(), 1, drawn.height()),
                                  QRect(drawn.left(), drawn.bottom() + 1, drawn.width(), 1)})
            for (int y = edge.top(); y <= edge.bottom(); ++y)
                for (int x = edge.left(); x <= edge.right(); ++x)
                    darkest = std::max(darkest, qGray(ground.rgb()) - qGray(shot.pixel(x, y)));
        return darkest;
    };
    EXPECT_GE(ringDarkness(QStringLiteral("Rapor.pdf")), 30) << "the page has no edge on the light list";
    EXPECT_LE(ringDarkness(QStringLiteral("Beyaz.png")), 3) << "a picture is drawn as it is";
    EXPECT_TRUE(BrowserItemDelegate::isPage(QStringLiteral("application/pdf")));
    EXPECT_TRUE(BrowserItemDelegate::isPage(QStringLiteral("image/vnd.djvu")));
    EXPECT_FALSE(BrowserItemDelegate::isPage(QStringLiteral("image/jpeg")));
    EXPECT_FALSE(BrowserItemDelegate::isPage(QStringLiteral("video/mp4")));
    EXPECT_FALSE(BrowserItemDelegate::isPage(std::nullopt));
}

// At the smallest sizes, with the preview pane open, the list keeps room for names: the other
// columns give way first, down to their own least widths. A text file's preview lies whole inside
// its pane, clear of its edges, over its name and detail line as a picture's does.
TEST_F(FilesWindowsTest, SmallWindowsKeepNamesAndTheirPreviewWhole)
{
    const QString folder = mkdir(QStringLiteral("küçük"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString picture = folder + QStringLiteral("/ağustos tatilinden bir fotoğraf.png");
    ASSERT_TRUE(image.save(picture));
    const QString text = writeFile(folder + QStringLiteral("/notlar.txt"),
                                   QByteArray("Toplantı notları: bütçe, takvim ve yeni proje için ilk adımlar.\n").repeated(20));
    LookShots::eachLookAndSize(
        [&](Appearance::Mode mode, QSize size) {
            FilesWindowController *w = openAt(folder);
            if (!w->isPreviewVisible())
                w->togglePreview(false);
            FilesWindowHost *host = w->window()->host();
            for (const QSize shown : {size, QSize(780, size.height())}) {
                SCOPED_TRACE(QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height()).toStdString());
                WindowShots::showSettled(*host, shown, [this] {
                    scheduler.runPending();
                    flush();
                });
                const auto choose = [&](const QString &path) {
                    w->browser()->select({path}, true);
                    scheduler.advance(0.2);
                    flush();
                };
                DetailsTableView *table = w->browser()->table();
                QHeaderView *header = table->horizontalHeader();
                choose(picture);
                EXPECT_GE(header->sectionSize(BrowserViewController::nameColumn), 140);
                EXPECT_GE(header->sectionSize(BrowserViewController::dateColumn), 100);
                EXPECT_GE(header->sectionSize(BrowserViewController::kindColumn), 70);
                EXPECT_GE(header->sectionSize(BrowserViewController::sizeColumn), 60);
                // Where there is room the others keep the widths they were given.
                if (shown.width() >= LookShots::usualWindow.width()) {
                    // The columns are fitted again once the view has its new width, a turn later.
                    EXPECT_TRUE(TestWait::until([&] { return !table->isSqueezed(); }));
                    EXPECT_EQ(header->sectionSize(BrowserViewController::dateColumn), 140);
                }
                if (shown == size) {
                    EXPECT_TRUE(host->grab().save(WindowShots::path(
                        QStringLiteral("files-window-preview-picture-%1%2.png").arg(size.width()).arg(LookShots::suffix(mode)))));
                }

                choose(text);
                FilePreviewView *preview = w->preview()->quickLook();
                ASSERT_TRUE(preview);
                ASSERT_EQ(preview->kind(), FilePreviewView::Kind::text);
                EXPECT_EQ(preview->captionName(), QStringLiteral("notlar.txt"));
                EXPECT_FALSE(preview->captionDetail().isEmpty());
                // The pane whole in the window, the text whole in the pane, clear of its edges.
                QWidget *pane = w->preview()->view();
                const QRect paneRect(pane->mapTo(host, QPoint(0, 0)), pane->size());
                EXPECT_TRUE(host->rect().contains(paneRect)) << paneRect.x() << "," << paneRect.width();
                EXPECT_GE(pane->width(), pane->minimumWidth());
                auto *sheet = preview->findChild<QPlainTextEdit *>(QStringLiteral("files.quickPreviewText"));
                ASSERT_TRUE(sheet);
                const QRect textRect(sheet->mapTo(pane, QPoint(0, 0)), sheet->size());
                EXPECT_GE(textRect.left(), FilePreviewView::imageInset);
                EXPECT_LE(textRect.right(), pane->width() - 1 - FilePreviewView::imageInset);
                EXPECT_GT(textRect.width(), pane->width() / 2);
                if (shown == size) {
                    EXPECT_TRUE(host->grab().save(WindowShots::path(
                        QStringLiteral("files-window-preview-text-%1%2.png").arg(size.width()).arg(LookShots::suffix(mode)))));
                }
            }
            windows.closeAll();
            flush();
        });
}

// The status lines, the message over the list and the preview's detail are in the secondary
// text colour of either look, and a long status line is cut, never widening the list's pane.
TEST_F(FilesWindowsTest, QuietLinesAreSecondaryAndGiveWay)
{
    LookShots::eachLook([&](Appearance::Mode mode) {
        SCOPED_TRACE(mode == Appearance::Mode::dark ? "dark" : "light");
        settings.setPreviewPane(true);
        FilesWindowController *w = openAt(home());
        WindowShots::showSettled(*w->window()->host(), QSize(860, 560), [this] {
            scheduler.runPending();
            flush();
        });
        QWidget *browser = w->browser()->view();
        auto *status = browser->findChild<QLabel *>(QStringLiteral("files.status"));
        auto *search = browser->findChild<QLabel *>(QStringLiteral("files.searchStatus"));
        auto *message = browser->findChild<QLabel *>(QStringLiteral("files.messageText"));
        auto *detail = w->preview()->view()->findChild<QLabel *>(QStringLiteral("files.previewDetail"));
        for (QLabel *label : {status, search, message, detail}) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), SystemColor::secondaryLabel())
                << label->objectName().toStdString();
        }
        const int before = browser->minimumSizeHint().width();
        status->setText(QString(300, QLatin1Char('x')));
        search->setText(QStringLiteral("Alt klasörlerde aranıyor… 4999 sonuç"));
        flush();
        EXPECT_LE(browser->minimumSizeHint().width(), std::max(before, 360));
        EXPECT_LE(status->geometry().right(), search->geometry().left());
        windows.closeAll();
        flush();
    });
    settings.setPreviewPane(false);
}

// The message over an empty or unreadable folder: as many lines as its text needs at the message's
// own width, whole inside the list's pane, in both presentations and at every window size.
TEST_F(FilesWindowsTest, FolderMessagesAreLaidOutWhole)
{
    TESSARAN_PAGE_PLATFORM();
    const QString empty = mkdir(QStringLiteral("boş"));
    const QString locked = mkdir(QStringLiteral("kilitli"));
    BrowserViewController::setReader([locked](const QUrl &folder, auto completion) {
        if (folder.toLocalFile() == locked)
            completion(FileError::reading(EACCES, locked));
        else
            completion(DirectoryReader::readNow(folder));
    });
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString dark = LookShots::suffix(mode);
        for (const QString &folder : {empty, locked}) {
            for (const QSize size : {QSize(1100, 720), QSize(860, 560), QSize(640, 420)}) {
                FilesWindowController *w = openAt(folder);
                FilesWindowHost *host = w->window()->host();
                WindowShots::showSettled(*host, size, [this] {
                    scheduler.runPending();
                    flush();
                });
                for (const QString &view : {QStringLiteral("icons"), QStringLiteral("details")}) {
                    const std::string what = QStringLiteral("%1 %2 %3%4")
                                                 .arg(QFileInfo(folder).fileName(), view)
                                                 .arg(size.width())
                                                 .arg(dark)
                                                 .toStdString();
                    w->setViewMode(view, false);
                    scheduler.runPending();
                    flush();
                    QWidget *browser = w->browser()->view();
                    auto *label = browser->findChild<QLabel *>(QStringLiteral("files.messageText"));
                    auto *message = browser->findChild<QWidget *>(QStringLiteral("files.message"));
                    ASSERT_TRUE(label && message) << what;
                    ASSERT_TRUE(label->isVisible()) << what;
                    ASSERT_FALSE(label->text().isEmpty()) << what;
                    const QFontMetrics metrics(label->font());
                    const auto linesAt = [&](int width) {
                        return metrics
                                   .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignCenter,
                                                 label->text())
                                   .height() /
                               metrics.lineSpacing();
                    };
                    const QWidget *pane = message->parentWidget();
                    const int room = std::min(360, pane->width());
                    const QRect inner = label->contentsRect();
                    EXPECT_LE(linesAt(inner.width()), linesAt(room))
                        << what << ": " << inner.width() << " px wide for \"" << label->text().toStdString() << "\"";
                    EXPECT_GE(inner.height(), linesAt(inner.width()) * metrics.lineSpacing()) << what;
                    const QRect onPane(label->mapTo(pane, QPoint()), label->size());
                    EXPECT_TRUE(pane->rect().contains(onPane)) << what;
                    PageAudit::expectFits(*host, QString::fromStdString(what));
                    EXPECT_TRUE(host->grab().save(WindowShots::path(
                        QStringLiteral("files-message-%1-%2-%3%4.png")
                            .arg(folder == empty ? QStringLiteral("empty") : QStringLiteral("error"), view)
                            .arg(size.width())
                            .arg(dark))));
                }
                windows.closeAll();
                flush();
            }
        }
    });
}

TEST_F(FilesWindowsTest, ListFillsItsPane)
{
    const QString folder = mkdir(QStringLiteral("bölme"));
    writeFile(folder + QStringLiteral("/not.txt"), "n");
    LookShots::eachLook([&](Appearance::Mode mode) {
        FilesWindowController *w = openAt(folder);
        WindowShots::showSettled(*w->window()->host(), QSize(860, 560), [this] {
            scheduler.runPending();
            flush();
        });
        for (const QString &view : {QStringLiteral("icons"), QStringLiteral("details")}) {
            SCOPED_TRACE(view.toStdString() + (mode == Appearance::Mode::dark ? " dark" : " light"));
            w->setViewMode(view, false);
            flush();
            QAbstractItemView *list = w->browser()->activeView();
            QWidget *pane = list->parentWidget();
            ASSERT_EQ(list->geometry(), pane->rect());
            const QImage shot = pane->grab().toImage();
            const QColor base = list->viewport()->palette().color(QPalette::Base);
            // The empty part of the list, up to the pane's right and bottom edges.
            for (const QPoint at : {QPoint(shot.width() - 2, shot.height() - 2), QPoint(shot.width() - 2, shot.height() / 2),
                                    QPoint(shot.width() / 2, shot.height() - 2)})
                EXPECT_EQ(shot.pixelColor(at), base) << at.x() << "," << at.y();
        }
        windows.closeAll();
        flush();
    });
}

// A long folder scrolls with the pages' thin bars, in both presentations and in the sidebar, never
// the desktop style's square ones with arrows.
TEST_F(FilesWindowsTest, ListsScrollWithThePagesBars)
{
    const QString folder = mkdir(QStringLiteral("uzun"));
    for (int i = 0; i < 200; ++i)
        writeFile(folder + QStringLiteral("/not-%1.txt").arg(i, 3, 10, QLatin1Char('0')), "n");
    FilesWindowController *w = openAt(folder);
    WindowShots::showSettled(*w->window()->host(), QSize(860, 560), [this] {
        scheduler.runPending();
        flush();
    });
    for (const QString &view : {QStringLiteral("icons"), QStringLiteral("details")}) {
        SCOPED_TRACE(view.toStdString());
        w->setViewMode(view, false);
        flush();
        QScrollBar *bar = w->browser()->activeView()->verticalScrollBar();
        ASSERT_TRUE(TestWait::until([bar] { return bar->isVisible(); }, 5000));
        EXPECT_TRUE(bar->property(ScrollStyle::kitBarProperty).toBool());
    }
    auto *outline = w->window()->host()->findChild<SidebarOutlineView *>();
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->verticalScrollBar()->property(ScrollStyle::kitBarProperty).toBool());
    // The search field's help names the key as this keyboard labels it.
    auto *search = w->window()->host()->findChild<QLineEdit *>(QStringLiteral("files.search"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->toolTip().contains(QStringLiteral("Enter ile alt klasörlerde"))) << search->toolTip().toStdString();
    windows.closeAll();
    flush();
}

TEST_F(FilesWindowsTest, SidebarHeadersLineUpWithTheirRows)
{
    const QString folder = mkdir(QStringLiteral("kenar"));
    LookShots::eachLook([&](Appearance::Mode mode) {
        SCOPED_TRACE(mode == Appearance::Mode::dark ? "dark" : "light");
        FilesWindowController *w = openAt(folder);
        FilesWindowHost *host = w->window()->host();
        WindowShots::showSettled(*host, QSize(1100, 720), [this] {
            scheduler.runPending();
            flush();
        });
        SidebarOutlineView *outline = w->sidebar()->outline();
        outline->setFocus();
        flush();
        const QImage shot = outline->grab().toImage();
        const QPoint offset = outline->viewport()->pos();
        const QColor background = shot.pixelColor(shot.width() / 2, shot.height() - 3);
        auto ink = [&](const QColor &c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue()) >
                   120;
        };
        QTreeWidgetItem *places = outline->topLevelItem(1);
        ASSERT_TRUE(places && places->childCount() > 0);
        const QRect header = outline->visualItemRect(places).translated(offset);
        const QRect row = outline->visualItemRect(places->child(0)).translated(offset);
        const int headerLeft = lookInk(shot, header, ink).left();
        const int rowLeft = lookInk(shot, row, ink).left();
        // A header starts where its rows' symbols start, clear of the pane's edge.
        EXPECT_NEAR(headerLeft, rowLeft, 1);
        EXPECT_GE(headerLeft, 8);
        // No header looks selected, the first one neither: its row shows the sidebar's own background.
        for (int i = 0; i < outline->topLevelItemCount(); ++i) {
            const QRect rect = outline->visualItemRect(outline->topLevelItem(i)).translated(offset);
            EXPECT_EQ(shot.pixelColor(rect.right() - 2, rect.center().y()), background) << i;
            EXPECT_EQ(shot.pixelColor(rect.left() + 1, rect.center().y()), background) << i;
        }
        windows.closeAll();
        flush();
    });
}

TEST_F(FilesWindowsTest, SymbolsOfTheSidebarAndTheMenus)
{
    // The standard folders as xdg-user-dirs writes them for an English session.
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
              "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    mkdir(QStringLiteral("Videos"));
    const QString folder = mkdir(QStringLiteral("simgeler"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    FilesWindowController *w = openAt(folder, {folder + QStringLiteral("/a.txt")});
    flush();

    // The films row's symbol stays inside its square, clear of both sides.
    SidebarOutlineView *outline = w->sidebar()->outline();
    QTreeWidgetItem *films = nullptr;
    for (QTreeWidgetItemIterator it(outline); *it; ++it)
        if (w->sidebar()->nodeOf(*it) && w->sidebar()->nodeOf(*it)->symbol == QLatin1String("film"))
            films = *it;
    ASSERT_TRUE(films);
    const QImage film = films->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int leftInk = 0;
    int rightInk = 0;
    for (int y = 0; y < film.height(); ++y) {
        leftInk += qAlpha(film.pixel(0, y)) > 64;
        rightInk += qAlpha(film.pixel(film.width() - 1, y)) > 64;
    }
    EXPECT_EQ(leftInk, 0);
    EXPECT_EQ(rightInk, 0);

    // "Dosya yöneticisinde göster" shows a window: a solid title bar across it over an empty body, not a
    // hollow square.
    std::unique_ptr<QMenu> menu(w->browser()->contextMenu(true));
    QAction *reveal = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().contains(QStringLiteral("Dosya yöneticisinde göster")))
            reveal = action;
    ASSERT_TRUE(reveal);
    const QImage window = reveal->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    const QList<int> rows = lookRowInk(window);
    int barRows = 0;
    for (int ink : rows)
        barRows += ink >= window.width() * 3 / 4;
    EXPECT_GE(barRows, 3);
    EXPECT_LT(qAlpha(window.pixel(window.width() / 2, window.height() * 2 / 3)), 64);
}

TEST_F(FilesWindowsTest, PropertiesShowTheListsIconAndDatesOnOneLine)
{
    // The installed theme's icons, as the program uses them.
    IconTheme::installForProcess();
    IconCache::reset();
    const QString folder = mkdir(QStringLiteral("özellik"));
    const QString photo = folder + QStringLiteral("/deniz.jpg");
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo, "JPG"));
    FilesWindowController *w = openAt(folder);
    flush();
    const QList<FileItemPtr> &items = w->browser()->shown();
    const int row = lookRowOf(items, QStringLiteral("deniz.jpg"));
    ASSERT_GE(row, 0);
    const QIcon listIcon = w->browser()->table()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(listIcon.pixmap(48, 48).isNull());

    PropertiesWindow::show({QUrl::fromLocalFile(photo)}, files.volumes(), workspace);
    ASSERT_FALSE(PropertiesWindow::open().isEmpty());
    PropertiesWindow *panel = PropertiesWindow::open().last();
    lookSettle(panel);
    ASSERT_FALSE(panel->model()->isComputing());
    PropertiesView *view = panel->view();
    QLabel *icon = nullptr;
    for (QLabel *label : view->findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            icon = label;
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              listIcon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32));

    // Date and time of each date row on one line at the panel's width.
    int dates = 0;
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (!label->text().contains(QLatin1Char(':')) || !label->text().contains(QStringLiteral("20")))
            continue;
        ++dates;
        EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), view->width());
    }
    EXPECT_GE(dates, 2);
    panel->close();
    flush();
}

TEST_F(FilesWindowsTest, PageScrollsNoFurtherThanItsContent)
{
    SimHotKeyRegistrar registrar;
    HotKeys hotKeys(registrar);
    ShortcutStore shortcuts(Defaults::standard(), hotKeys);
    AppState state(shortcuts);
    QStringList log;
    state.setModules(loggedModules(log));
    state.setModuleEnabled(QStringLiteral("files"), true);
    state.setSelected(QStringLiteral("files"));
    for (const QSize size : LookShots::windowSizes) {
        SCOPED_TRACE(size.width());
        MainWindow window(&state);
        showMainWindowSettled(window, size);
        auto *page = window.findChild<FilesPageContent *>();
        ASSERT_TRUE(page);
        auto *area = page->findChild<QScrollArea *>();
        ASSERT_TRUE(area && area->widget());
        QWidget *content = area->widget();
        int bottom = 0;
        for (QWidget *child : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                bottom = std::max(bottom, child->geometry().bottom() + 1);
        const int margin = content->layout()->contentsMargins().bottom();
        // Scrolled to its end, the page shows its last panel and the margin below it, nothing more.
        EXPECT_LE(area->verticalScrollBar()->maximum(),
                  std::max(0, bottom + margin - area->viewport()->height()));
        EXPECT_LE(content->height(), std::max(area->viewport()->height(), bottom + margin));
        window.close();
    }
}

// The window over a folder of pictures, text and subfolders, in both presentations, light and
// dark, with the properties panel of the wide picture, for a person to look at.
TEST_F(FilesWindowsTest, WindowShots)
{
    IconTheme::installForProcess();
    IconCache::reset();
    const QString folder = mkdir(QStringLiteral("Resimler"));
    mkdir(QStringLiteral("Resimler/Projeler"));
    mkdir(QStringLiteral("Resimler/Eski fotoğraflar"));
    writeFile(folder + QStringLiteral("/notlar.txt"), "n");
    const auto picture = [](QSize size, const QColor &from, const QColor &to) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(image.rect(), gradient);
        return image;
    };
    const QString wide = folder + QStringLiteral("/deniz manzarası.jpg");
    const QString tall = folder + QStringLiteral("/kule.png");
    ASSERT_TRUE(picture(QSize(800, 300), QColor(30, 120, 220), QColor(250, 180, 40)).save(wide, "JPG"));
    ASSERT_TRUE(picture(QSize(300, 800), QColor(40, 160, 90), QColor(200, 40, 120)).save(tall, "PNG"));
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        const QString dark = LookShots::suffix(mode);
        FilesWindowController *w = openAt(folder, {wide});
        FilesWindowHost *host = w->window()->host();
        WindowShots::showSettled(*host, size, [this] {
            scheduler.runPending();
            flush();
        });
        for (const QString &view : {QStringLiteral("icons"), QStringLiteral("details")}) {
            w->setViewMode(view, false);
            w->browser()->collection()->refreshThumbnails();
            for (const auto &request : thumbnails.requests)
                if (!request->cancelled)
                    request->completion(QImage(request->path).scaled(128, 128, Qt::KeepAspectRatio));
            thumbnails.requests.clear();
            scheduler.runPending();
            flush();
            EXPECT_TRUE(host->grab().save(WindowShots::path(
                QStringLiteral("files-window-%1-%2%3.png").arg(view).arg(size.width()).arg(dark))));
        }
        PropertiesWindow::show({QUrl::fromLocalFile(wide)}, files.volumes(), workspace);
        PropertiesWindow *panel = PropertiesWindow::open().last();
        lookSettle(panel);
        EXPECT_TRUE(panel->grab().save(
            WindowShots::path(QStringLiteral("files-properties-%1%2.png").arg(size.width()).arg(dark))));
        panel->close();
        windows.closeAll();
        flush();
    });
}
