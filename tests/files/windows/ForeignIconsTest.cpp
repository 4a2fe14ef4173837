// The icons other programs' entries name, in the file window: read through the one bounded reader,
// so a FIFO under an icon's name never holds the window, and an icon that exists only as SVG is drawn.
#include "FilesWindowsFixture.h"
#include "HostileIconTheme.h"
#include "PipeReaderWatch.h"
#include "files/windows/BrowserViews.h"
#include "files/windows/PreviewViewController.h"
#include "platform/views/FilePreviewView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QColor fiMiddle(const QIcon &icon, int side)
{
    const QImage picture = icon.pixmap(side, side).toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

// The applications folder and "Birlikte aç" show entries whose icon is a FIFO (named by its path,
// or by a name whose file in the user's icon theme folder is one) at once, with the generic icon;
// nobody ever opens the FIFO. An entry whose icon hicolor has only as SVG shows that drawing.
TEST_F(FilesWindowsTest, ApplicationIconsNeverWaitOnAPipeAndSvgOnesAreDrawn)
{
    const QString applications = root() + QStringLiteral("/usr/share/applications");
    const QString icons = home() + QStringLiteral("/.local/share/icons/hicolor");
    writeScript(programs() + QStringLiteral("/boruprog"), "exit 0\n");
    const QString pipe = scratch() + QStringLiteral("/simge.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QDir().mkpath(icons + QStringLiteral("/48x48/apps"));
    const QString themedPipe = icons + QStringLiteral("/48x48/apps/tessaran-boru-simge.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(themedPipe).constData(), 0644), 0);
    writeFile(icons + QStringLiteral("/scalable/apps/tessaran-cizim-simge.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
              "<rect width=\"16\" height=\"16\" fill=\"#00ff00\"/></svg>\n");
    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=boruprog %f\nMimeType=text/plain;\n";
    writeFile(applications + QStringLiteral("/boru.desktop"), entry + "Name=Boru\nIcon=" + QFile::encodeName(pipe) + "\n");
    writeFile(applications + QStringLiteral("/boru-tema.desktop"), entry + "Name=Boru Tema\nIcon=tessaran-boru-simge\n");
    writeFile(applications + QStringLiteral("/cizim.desktop"), entry + "Name=Çizim\nIcon=tessaran-cizim-simge\n");
    const QString note = writeFile(mkdir(QStringLiteral("Notlar")) + QStringLiteral("/not.txt"), "not\n");

    {
        // Opening a FIFO for writing without waiting succeeds only while someone holds it open to
        // read: a window stuck on one is found, and set free, that way.
        PipeReaderWatch direct(pipe);
        PipeReaderWatch themed(themedPipe);
        FilesWindowController *w = openAt(applications);
        w->window()->resize(1000, 600);
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        for (const char *mode : {"details", "icons"}) {
            w->setViewMode(QString::fromLatin1(mode), false);
            w->window()->grab(); // every row's icon painted
            flush();
        }
        EXPECT_EQ(w->browser()->shown().size(), 3);
        EXPECT_FALSE(direct.readerFound());
        EXPECT_FALSE(themed.readerFound());
    }

    // The entries' icons as the window has them: the drawing's colour, and for the FIFOs the
    // generic application icon, drawn.
    const QIcon generic = workspace.applicationIcon(applications + QStringLiteral("/boru.desktop"));
    EXPECT_FALSE(generic.pixmap(32, 32).isNull());
    EXPECT_EQ(fiMiddle(workspace.applicationIcon(applications + QStringLiteral("/cizim.desktop")), 48), QColor(0, 255, 0));
    EXPECT_NE(fiMiddle(generic, 48), QColor(0, 255, 0));

    // "Birlikte aç" lists the three with their icons, and waits on neither FIFO.
    PipeReaderWatch direct(pipe);
    PipeReaderWatch themed(themedPipe);
    FilesWindowController *w = openAt(QFileInfo(note).absolutePath());
    const auto item = std::make_shared<FileItem>(QUrl::fromLocalFile(note), FileItem::Values{});
    std::unique_ptr<QMenu> menu(w->browser()->openWithMenu(item, nullptr));
    int withIcons = 0;
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && !action->icon().pixmap(16, 16).isNull())
            ++withIcons;
    EXPECT_EQ(withIcons, 3);
    EXPECT_FALSE(direct.readerFound());
    EXPECT_FALSE(themed.readerFound());
}

// Another program left a FIFO, a file larger than any icon and a link to a device in the user's
// icon theme under the icon names of three kinds of file, and a FIFO under the plain document's.
// Each file clicked in the list shows in the preview pane with its type's generic icon drawn in
// their place; nobody ever opened a FIFO.
TEST_F(FilesWindowsTest, ThePreviewPaneNeverWaitsOnAnIconThatIsNoPicture)
{
    HostileIconTheme theme(home());
    const QString folder = mkdir(QStringLiteral("belgeler"));
    const QStringList files = theme.hostileFiles(folder, Qt::green);

    FilesWindowController *w = openShownWithPreview(folder);
    ASSERT_TRUE(w);
    DetailsTableView *table = w->browser()->table();
    const QList<FileItemPtr> shown = w->browser()->shown();
    ASSERT_EQ(shown.size(), files.size());
    for (qsizetype row = 0; row < shown.size(); ++row) {
        SCOPED_TRACE(shown[row]->name.toStdString());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(int(row), 0)).center());
        scheduler.advance(0.2);
        w->window()->grab();
        FilePreviewView *preview = w->preview()->quickLook();
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->captionName(), shown[row]->name);
        EXPECT_EQ(preview->kind(), FilePreviewView::Kind::other);
        const auto *icon = preview->findChild<QLabel *>(QStringLiteral("files.quickPreviewIcon"));
        ASSERT_TRUE(icon);
        const QImage picture = icon->pixmap().toImage();
        EXPECT_EQ(picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2),
                  QColor(Qt::green));
    }
    EXPECT_EQ(theme.readersFound(), 0);
}
