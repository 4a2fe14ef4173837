#include "AlertAnswer.h"
#include "FatVolumes.h"
#include "FilesWindowsFixture.h"
#include "TestWait.h"
#include "files/engine/FileOps.h"
#include "files/engine/FolderWatcher.h"
#include "files/windows/AddressBar.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesSidebar.h"
#include "files/windows/ItemLauncher.h"
#include "files/windows/PreviewViewController.h"
#include "OldAliasFiles.h"
#include "platform/AliasFile.h"
#include "platform/Trash.h"
#include "platform/views/QtDialogs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include <unistd.h>

TEST_F(FilesWindowsTest, HistoryBackForwardAndUp)
{
    const QString docs = mkdir(QStringLiteral("Documents"));
    const QString sub = mkdir(QStringLiteral("Documents/Rapor"));
    FilesWindowController *w = openAt(docs);
    BrowserViewController *browser = w->browser();

    w->navigate(sub);
    EXPECT_EQ(w->backList(), QStringList{docs});
    EXPECT_TRUE(w->backItem()->isEnabled());
    EXPECT_FALSE(w->forwardItem()->isEnabled());

    // Back into the parent selects the folder left; forward selects nothing.
    w->goBack();
    EXPECT_EQ(w->current(), docs);
    EXPECT_EQ(browser->selectedPaths(), QStringList{sub});
    EXPECT_EQ(w->forwardList(), QStringList{sub});
    EXPECT_TRUE(w->forwardItem()->isEnabled());
    w->goForward();
    EXPECT_EQ(w->current(), sub);
    EXPECT_TRUE(browser->selectedPaths().isEmpty());

    // A recorded navigation after back empties the forward list.
    w->goBack();
    w->navigate(home());
    EXPECT_TRUE(w->forwardList().isEmpty());
    EXPECT_FALSE(w->forwardItem()->isEnabled());

    // Up from Documents: home with Documents selected.
    w->navigate(docs);
    w->goUp();
    EXPECT_EQ(w->current(), home());
    EXPECT_EQ(browser->selectedPaths(), QStringList{docs});
    EXPECT_EQ(w->window()->title(), QStringLiteral("Ev"));
    EXPECT_EQ(w->sidebar()->highlighted(), home());
    EXPECT_EQ(w->address()->url(), home());

    // The folder already shown: no entry, but read again and the search field cleared.
    const qsizetype entries = w->backList().size();
    const int reloads = browser->reloadCount();
    w->search()->setText(QStringLiteral("rap"));
    w->navigate(home());
    EXPECT_EQ(w->backList().size(), entries);
    EXPECT_EQ(browser->reloadCount(), reloads + 1);
    EXPECT_TRUE(w->search()->text().isEmpty());
}

TEST_F(FilesWindowsTest, BeepsAtTheEnds)
{
    FilesWindowController *w = openAt(QStringLiteral("/"));
    EXPECT_FALSE(w->upItem()->isEnabled());
    w->goUp();
    EXPECT_EQ(desktop.beepCount(), 1);
    w->goBack();
    EXPECT_EQ(desktop.beepCount(), 2);
    w->goForward();
    EXPECT_EQ(desktop.beepCount(), 3);
    EXPECT_EQ(w->current(), QStringLiteral("/"));
    EXPECT_TRUE(w->backList().isEmpty());
}

TEST_F(FilesWindowsTest, FilesOpenTheirFolderSelected)
{
    const QString docs = mkdir(QStringLiteral("Documents"));
    const QString file = writeFile(docs + QStringLiteral("/not.txt"), "x");

    // At opening: nothing recorded.
    FilesWindowController *w = openAt(file);
    EXPECT_EQ(w->current(), docs);
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{file});
    EXPECT_TRUE(w->backList().isEmpty());

    // Typed: the folder left is recorded.
    w->navigate(home());
    EXPECT_TRUE(w->openTyped(file));
    EXPECT_EQ(w->current(), docs);
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{file});
    EXPECT_EQ(w->backList(), (QStringList{docs, home()}));
}

TEST_F(FilesWindowsTest, TypedAddresses)
{
    const QString docs = mkdir(QStringLiteral("Documents"));
    const QString app = mkdir(QStringLiteral("Applications/Werkzeug.app/Contents"));
    FilesWindowController *w = openAt(home());

    EXPECT_TRUE(w->openTyped(QStringLiteral("~/Documents")));
    EXPECT_EQ(w->current(), docs);

    // A folder named like an application bundle is a folder: the window enters it, nothing starts.
    const QString bundle = home() + QStringLiteral("/Applications/Werkzeug.app");
    EXPECT_TRUE(w->openTyped(bundle));
    EXPECT_EQ(w->current(), bundle);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_TRUE(w->openTyped(QStringLiteral("~/Documents")));

    // Misspelt: the sheet quotes the text as typed.
    EXPECT_FALSE(w->openTyped(QStringLiteral("~/Belgelerr")));
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, QStringLiteral("“~/Belgelerr” bulunamadı"));
    EXPECT_EQ(
        dialogs.alerts().first().informativeText,
        QStringLiteral(
            "Yazımı denetleyip yeniden deneyin. ~, $HOME ve %USERPROFILE% gibi kısaltmalar kullanılabilir."));
    EXPECT_EQ(dialogs.alerts().first().buttons, QStringList{QStringLiteral("Tamam")});
    EXPECT_EQ(w->current(), docs);

    // Blank: false, no sheet.
    EXPECT_FALSE(w->openTyped(QStringLiteral("   ")));
    EXPECT_EQ(dialogs.alerts().size(), 1);
}

// Linux has no packages: a folder whose name ends as another system's packages do is listed,
// sized and entered as a folder, and a double-click on it starts nothing.
TEST_F(FilesWindowsTest, FoldersNamedLikePackagesAreEnteredOnDoubleClick)
{
    const QString folder = mkdir(QStringLiteral("proje"));
    writeFile(folder + QStringLiteral("/proje.bundle/config"), "BUNDLE_PATH: vendor\n");
    writeFile(folder + QStringLiteral("/Araç.app/Contents/Info.plist"), "<plist/>");
    mkdir(QStringLiteral("proje/photos.key"));
    FilesWindowController *w = openAt(folder);
    for (const QString &name : {QStringLiteral("proje.bundle"), QStringLiteral("Araç.app"), QStringLiteral("photos.key")}) {
        SCOPED_TRACE(name.toStdString());
        w->navigate(folder);
        DetailsTableView *table = w->browser()->table();
        ASSERT_TRUE(table->isVisible());
        QAbstractItemModel *model = table->model();
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, BrowserViewController::nameColumn).data().toString() == name)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->index(row, BrowserViewController::kindColumn).data().toString(), QStringLiteral("Klasör"));
        EXPECT_EQ(model->index(row, BrowserViewController::sizeColumn).data().toString(), QString());
        const QRect cell = table->visualRect(model->index(row, BrowserViewController::nameColumn));
        // A double-click as the system delivers it: a click that selects, then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        flush();
        EXPECT_EQ(w->current(), folder + QLatin1Char('/') + name) << w->current().toStdString();
        EXPECT_TRUE(workspace.opened.isEmpty());
        EXPECT_TRUE(workspace.ran.isEmpty());
    }
}

TEST_F(FilesWindowsTest, LeavesAnUnmountedVolume)
{
    struct Case
    {
        QString current;
        QString unmounted;
        bool goesHome;
    };
    const QList<Case> cases = {
        {QStringLiteral("/media/usb"), QStringLiteral("/media/usb"), true},
        {QStringLiteral("/media/usb/Fotoğraflar/2024"), QStringLiteral("/media/usb"), true},
        {QStringLiteral("/media/usb2"), QStringLiteral("/media/usb"), false},
        {QStringLiteral("/media/usb"), QString(), false},
    };
    for (const Case &c : cases) {
        FilesWindowController *w = openAt(c.current);
        w->volumeWillUnmount(c.unmounted);
        EXPECT_EQ(w->current(), c.goesHome ? home() : c.current) << c.current.toStdString();
        if (c.goesHome) {
            EXPECT_EQ(w->backList(), QStringList{c.current});
        }
    }
}

TEST_F(FilesWindowsTest, ViewModeAndPreviewPane)
{
    FilesWindowController *w = openAt(home());
    EXPECT_FALSE(w->isPreviewVisible());
    w->setViewMode(QStringLiteral("icons"), true);
    EXPECT_EQ(w->browser()->mode(), QStringLiteral("icons"));
    EXPECT_TRUE(w->viewGroup()->actions().at(1)->isChecked());
    w->setViewMode(QStringLiteral("details"), false);
    EXPECT_TRUE(w->viewGroup()->actions().at(0)->isChecked());

    // The two views are one pop-up control of the toolbar, not two buttons; its face is the
    // chosen view's symbol.
    auto *view = w->toolbar()->findChild<QToolButton *>(QStringLiteral("files.view"));
    ASSERT_TRUE(view && view->menu());
    EXPECT_EQ(view->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(view->toolTip(), QStringLiteral("Görünüm"));
    QStringList entries;
    for (QAction *action : view->menu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Ayrıntılar"), QStringLiteral("Simgeler")}));
    for (QAction *action : w->toolbar()->actions())
        EXPECT_FALSE(action->objectName().startsWith(QLatin1String("files.view.")))
            << action->objectName().toStdString();
    EXPECT_EQ(view->icon().cacheKey(), w->viewGroup()->actions().at(0)->icon().cacheKey());
    view->menu()->actions().at(1)->trigger();
    EXPECT_EQ(w->browser()->mode(), QStringLiteral("icons"));
    EXPECT_EQ(view->icon().cacheKey(), w->viewGroup()->actions().at(1)->icon().cacheKey());
    w->setViewMode(QStringLiteral("details"), false);
    // The search field is a search field: a magnifier leads its text.
    int leading = 0;
    for (QToolButton *icon : w->search()->findChildren<QToolButton *>())
        if (icon->isVisibleTo(w->search()) && !icon->icon().isNull() && icon->x() < w->search()->width() / 2)
            ++leading;
    EXPECT_EQ(leading, 1);

    // Selection changes render nothing while the pane is collapsed.
    w->selectionDidChange();
    scheduler.advance(1);
    EXPECT_EQ(w->preview()->renderCount(), 0);
    w->togglePreview(true);
    EXPECT_TRUE(w->isPreviewVisible());
    scheduler.advance(1);
    EXPECT_EQ(w->preview()->renderCount(), 1);

    // A new window starts with the stored mode of the pane.
    FilesWindowController *next = openAt(home());
    EXPECT_TRUE(next->isPreviewVisible());
}

TEST_F(FilesWindowsTest, TerminalGetsTheFolderAsOneArgument)
{
    const QString odd = mkdir(QStringLiteral("a b \"c\" $HOME 'd'"));
    FilesWindowController::openTerminal(workspace, odd);
    EXPECT_TRUE(workspace.opened.isEmpty()); // no Terminal: nothing, no message

    workspace.installed.insert(QStringLiteral("com.apple.Terminal"),
                               QStringLiteral("/Applications/Terminal.app"));
    FilesWindowController::openTerminal(workspace, odd);
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened.first(), (QStringList{odd, QStringLiteral("/Applications/Terminal.app")}));
    EXPECT_TRUE(dialogs.alerts().isEmpty());
}

TEST_F(FilesWindowsTest, AliasesLeadToTheirTarget)
{
    const QString target = mkdir(QStringLiteral("Hedef Klasör"));
    const QString alias = home() + QStringLiteral("/Hedef - Kısayol");
    ASSERT_TRUE(OldAliasFiles::write(alias, target));
    FilesWindowController *w = openAt(home());
    w->navigate(alias);
    EXPECT_EQ(w->current(), target);
    EXPECT_EQ(w->address()->url(), target);

    // Opening the alias from the list does the same; a missing item gives the engine's text.
    w->navigate(home());
    w->browser()->select({alias}, false);
    w->browser()->openSelection(false);
    EXPECT_EQ(w->current(), target);
    files.fileOps().errorCapture = QStringList();
    const FileItemPtr gone = std::make_shared<FileItem>(
        QUrl::fromLocalFile(home() + QStringLiteral("/yok.txt")), FileItem::Values{});
    w->browser()->open(gone, false);
    ASSERT_EQ(files.fileOps().errorCapture->size(), 1);
    EXPECT_TRUE(files.fileOps().errorCapture->first().contains(QStringLiteral("yok.txt")));
    files.fileOps().errorCapture.reset();
}

TEST_F(FilesWindowsTest, OpensLaunchersProgramsAndScriptsAsTheDesktopDoes)
{
    const QString folder = mkdir(QStringLiteral("Başlatılanlar"));
    const QByteArray app = "[Desktop Entry]\nType=Application\nName=Deneme\nExec=true\n";
    const QString trusted = writeFile(folder + QStringLiteral("/güvenilir.desktop"), app, 0755);
    const QString untrusted = writeFile(folder + QStringLiteral("/indirilen.desktop"), app, 0644);
    const QString link =
        writeFile(folder + QStringLiteral("/bağlantı.desktop"), "[Desktop Entry]\nType=Link\nName=B\nURL=https://a.b/\n", 0755);
    const QString applications = XdgDirs::current().dataHome + QStringLiteral("/applications");
    QDir().mkpath(applications);
    const QString installed = writeFile(applications + QStringLiteral("/kurulu.desktop"), app, 0644);
    // This desktop's editor shows scripts and notes.
    const QString editor = writeFile(applications + QStringLiteral("/editör.desktop"),
                                     "[Desktop Entry]\nType=Application\nName=Editör\nExec=/bin/true %f\n"
                                     "MimeType=application/x-shellscript;text/plain;\n");
    writeFile(XdgDirs::current().configHome + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\napplication/x-shellscript=editör.desktop\ntext/plain=editör.desktop\n");
    QFile elf(QStringLiteral("/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    const QString program = writeFile(folder + QStringLiteral("/program"), elf.readAll(), 0755);
    const QString script = writeFile(folder + QStringLiteral("/betik.sh"), "#!/bin/sh\necho merhaba\n", 0755);
    // The database calls this one data; its first line still names its interpreter.
    const QString dataScript = writeFile(folder + QStringLiteral("/araç"), QByteArray("#!/bin/sh\n\0\x01\x02", 13), 0755);
    const QString plainScript = writeFile(folder + QStringLiteral("/kapalı.sh"), "#!/bin/sh\necho\n", 0644);
    // Everything on a FAT stick carries the bit: a note is still a note.
    const QString note = writeFile(folder + QStringLiteral("/not.txt"), "not\n", 0755);
    FilesWindowController *w = openAt(folder);
    auto open = [&](const QString &path) {
        w->browser()->open(std::make_shared<FileItem>(QUrl::fromLocalFile(path), FileItem::Values{}), false);
    };
    auto reset = [&] {
        workspace.opened.clear();
        workspace.ran.clear();
        dialogs.clear();
    };

    // Launchers start their application, without a question when trusted.
    for (const QString &path : {trusted, installed}) {
        reset();
        open(path);
        EXPECT_EQ(workspace.opened, QList<QStringList>{QStringList{path}}) << path.toStdString();
        EXPECT_TRUE(dialogs.alerts().isEmpty()) << path.toStdString();
    }
    // One that is not asks; Escape and "Vazgeç" leave it as it is, "Güven ve Başlat" marks it.
    reset();
    dialogs.queueAlertAnswer(Dialogs::closedAnswer);
    open(untrusted);
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, QStringLiteral("“indirilen.desktop” güvenilir bir başlatıcı değil"));
    EXPECT_EQ(dialogs.alerts().first().buttons, (QStringList{"Vazgeç", "Güven ve Başlat"}));
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(QFileInfo(untrusted).isExecutable());
    dialogs.queueAlertAnswer(1);
    open(untrusted);
    EXPECT_EQ(workspace.opened, QList<QStringList>{QStringList{untrusted}});
    EXPECT_EQ(QFileInfo(untrusted).permissions() & (QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther),
              QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);

    // A program runs in its folder, without a question.
    reset();
    open(program);
    EXPECT_EQ(workspace.ran, QStringList{program});
    EXPECT_TRUE(dialogs.alerts().isEmpty());

    // A script asks: run, run in a terminal, show, or nothing.
    struct Answer
    {
        int button;
        QStringList ran;
        QList<QStringList> opened;
    };
    for (const Answer &answer : {Answer{0, {script}, {}}, Answer{1, {script + QStringLiteral(" (uçbirimde)")}, {}},
                                 Answer{2, {}, {QStringList{script, editor}}}, Answer{Dialogs::closedAnswer, {}, {}}}) {
        reset();
        dialogs.queueAlertAnswer(answer.button);
        open(script);
        ASSERT_EQ(dialogs.alerts().size(), 1);
        EXPECT_EQ(dialogs.alerts().first().buttons,
                  (QStringList{"Çalıştır", "Uçbirimde Çalıştır", "Görüntüle", "Vazgeç"}));
        EXPECT_EQ(workspace.ran, answer.ran) << answer.button;
        EXPECT_EQ(workspace.opened, answer.opened) << answer.button;
    }

    reset();
    dialogs.queueAlertAnswer(0);
    open(dataScript);
    EXPECT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(workspace.ran, QStringList{dataScript});

    // The rest opens as documents: no question, nothing run (a link's entry is text to the editor).
    for (const QString &path : {plainScript, note, link}) {
        reset();
        open(path);
        EXPECT_TRUE(dialogs.alerts().isEmpty()) << path.toStdString();
        EXPECT_TRUE(workspace.ran.isEmpty()) << path.toStdString();
        EXPECT_EQ(workspace.opened, QList<QStringList>{(QStringList{path, editor})}) << path.toStdString();
    }

}

// A launcher's x bit records trust only where the volume keeps modes of its own and the launcher
// is opened as itself: on a FAT stick (every file carries the bit) and through a link, a
// double-click asks each time; closing the question starts nothing.
TEST_F(FilesWindowsTest, ALauncherWhoseTrustTheBitCannotRecordAsksEachTime)
{
    FatVolumes fat;
    const QString stick = fat.mount(scratch(), QStringLiteral("bellek"));
    if (stick.isEmpty())
        GTEST_SKIP() << fat.skipReason().toStdString();
    workspace.startsLaunchers = true;
    const QString marker = scratch() + QStringLiteral("/başladı");
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Fotoğraflar\nExec=touch \""
                             + QFile::encodeName(marker) + "\"\n";
    const QString onStick = writeFile(stick + QStringLiteral("/Photos.desktop"), entry, 0644);
    ASSERT_TRUE(QFileInfo(onStick).isExecutable()); // what FAT gives every file
    const QString local = mkdir(QStringLiteral("Başlatıcılar"));
    const QString trusted = writeFile(local + QStringLiteral("/yerel.desktop"), entry, 0755);
    const QString linked = local + QStringLiteral("/bağlantı.desktop");
    ASSERT_TRUE(QFile::link(trusted, linked));

    auto doubleClick = [&](const QString &folder, const QString &name) {
        FilesWindowController *w = openAt(folder);
        w->window()->show();
        BrowserViewController *browser = w->browser();
        w->setViewMode(QStringLiteral("details"), false);
        DetailsTableView *table = browser->table();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(table->window()));
        int row = 0;
        while (row < browser->shown().size() && browser->shown().at(row)->name != name)
            ++row;
        EXPECT_LT(row, browser->shown().size()) << name.toStdString();
        const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        scheduler.runPending();
    };
    auto started = [&] { return TestWait::until([&] { return QFileInfo::exists(marker); }, 10000); };

    struct Case
    {
        QString folder;
        QString name;
        QString path; // what starts
    };
    for (const Case &c : {Case{stick, QStringLiteral("Photos.desktop"), onStick},
                          Case{local, QStringLiteral("bağlantı.desktop"), trusted}}) {
        SCOPED_TRACE(c.name.toStdString());
        // Closed (Escape, the window's close): "Vazgeç", nothing starts.
        dialogs.clear();
        workspace.opened.clear();
        dialogs.queueAlertAnswer(Dialogs::closedAnswer);
        doubleClick(c.folder, c.name);
        ASSERT_EQ(dialogs.alerts().size(), 1);
        const Dialogs::Alert asked = dialogs.alerts().first();
        EXPECT_EQ(asked.messageText, QStringLiteral("“") + QFileInfo(c.path).fileName()
                                         + QStringLiteral("” güvenilir bir başlatıcı değil"));
        EXPECT_EQ(asked.buttons, (QStringList{"Vazgeç", "Güven ve Başlat"}));
        EXPECT_TRUE(asked.informativeText.contains(QStringLiteral("her açılışta sorulur")));
        EXPECT_TRUE(workspace.opened.isEmpty());
        // "Güven ve Başlat" starts it, this time: the next opening asks again.
        dialogs.clear();
        dialogs.queueAlertAnswer(1);
        doubleClick(c.folder, c.name);
        EXPECT_EQ(dialogs.alerts().size(), 1);
        EXPECT_EQ(workspace.opened, QList<QStringList>{QStringList{c.path}});
        EXPECT_TRUE(started());
        QFile::remove(marker);
        dialogs.clear();
        dialogs.queueAlertAnswer(Dialogs::closedAnswer);
        doubleClick(c.folder, c.name);
        EXPECT_EQ(dialogs.alerts().size(), 1);
        windows.closeAll();
        flush();
    }

    // A launcher marked on a volume that keeps modes still starts at once.
    dialogs.clear();
    workspace.opened.clear();
    doubleClick(local, QStringLiteral("yerel.desktop"));
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    EXPECT_TRUE(started());
}

// On the real alert, Escape and the window's close answer both launch questions with "Vazgeç":
// nothing starts, nothing is marked.
TEST(ItemLauncherTest, EscapeAndCloseOfTheRealQuestionsCancel)
{
    const auto escape = [](QMessageBox *box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    };
    const auto close = [](QMessageBox *box) { box->close(); };
    for (const bool recordable : {true, false}) {
        const Dialogs::Alert alert = ItemLauncher::launcherAlert(QStringLiteral("Photos.desktop"), recordable);
        EXPECT_EQ(ItemLauncher::launcherAnswer(alertAnswerAfter(alert, escape)), ItemLauncher::LauncherAnswer::cancel);
        EXPECT_EQ(ItemLauncher::launcherAnswer(alertAnswerAfter(alert, close)), ItemLauncher::LauncherAnswer::cancel);
    }
    const Dialogs::Alert script = ItemLauncher::scriptAlert(QStringLiteral("betik.sh"));
    EXPECT_EQ(ItemLauncher::scriptAnswer(alertAnswerAfter(script, escape)), ItemLauncher::ScriptAnswer::cancel);
    EXPECT_EQ(ItemLauncher::scriptAnswer(alertAnswerAfter(script, close)), ItemLauncher::ScriptAnswer::cancel);
    // A button the question does not have starts nothing either.
    EXPECT_EQ(ItemLauncher::launcherAnswer(-1), ItemLauncher::LauncherAnswer::cancel);
    EXPECT_EQ(ItemLauncher::scriptAnswer(7), ItemLauncher::ScriptAnswer::cancel);
}

// Another program renames, then removes, the shown folder: the window's own watcher follows the
// rename and says the removal, although the window holds the folder open to follow it.
TEST_F(FilesWindowsTest, AWindowHearsItsFolderRenamedAndRemovedByAnotherProgram)
{
    const QString old = mkdir(QStringLiteral("Silinecek"));
    FilesWindowController *w = openAt(old);
    BrowserViewController *browser = w->browser();
    EXPECT_EQ(browser->messageText(), QStringLiteral("Bu klasör boş."));
    // The watcher's notice comes through the event loop, the read it asks for after its delay.
    const auto waitFor = [&](const auto &done) {
        return TestWait::stepUntil(
            [&] {
                TestWait::events();
                scheduler.advance(FolderWatcher::delay);
            },
            done);
    };

    // A sibling that comes and goes is no change of the shown folder.
    const int reads = browser->reloadCount();
    const QString sibling = mkdir(QStringLiteral("Komşu"));
    ASSERT_EQ(::rmdir(QFile::encodeName(sibling).constData()), 0);
    for (int i = 0; i < 5; ++i) {
        TestWait::events();
        scheduler.advance(FolderWatcher::delay);
    }
    EXPECT_EQ(browser->reloadCount(), reads);

    const QString renamed = home() + QStringLiteral("/Yeniden Adlandı");
    ASSERT_EQ(::rename(QFile::encodeName(old).constData(), QFile::encodeName(renamed).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return w->current() == renamed; }));
    EXPECT_EQ(browser->messageText(), QStringLiteral("Bu klasör boş."));

    ASSERT_EQ(::rmdir(QFile::encodeName(renamed).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return browser->isRetryVisible(); }));
    EXPECT_EQ(w->current(), renamed);
    EXPECT_TRUE(browser->loadError().has_value());
    EXPECT_NE(browser->messageText(), QStringLiteral("Bu klasör boş."));
}

TEST_F(FilesWindowsTest, AWindowFollowsItsFolderWhenItIsRenamed)
{
    const QString old = mkdir(QStringLiteral("Eski Ad"));
    writeFile(old + QStringLiteral("/a.txt"), "a");
    FilesWindowController *w = openAt(old);
    w->browser()->select({old + QStringLiteral("/a.txt")}, false);
    const QString renamed = home() + QStringLiteral("/Yeni Ad");
    ASSERT_TRUE(QDir().rename(old, renamed));
    w->browser()->reload(true, false); // what the folder's watcher does when it changes
    EXPECT_EQ(w->current(), renamed);
    EXPECT_EQ(w->address()->url(), renamed);
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{renamed + QStringLiteral("/a.txt")});
    EXPECT_EQ(w->backList(), QStringList());

    // Into the Trash, or removed: gone for the window, which says so where it is.
    const QString trashed = FileSystem::homeTrashFolder() + QStringLiteral("/files/Yeni Ad");
    QDir().mkpath(FileSystem::homeTrashFolder() + QStringLiteral("/files"));
    ASSERT_TRUE(QDir().rename(renamed, trashed));
    w->browser()->reload(true, false);
    EXPECT_EQ(w->current(), renamed);
    EXPECT_TRUE(w->browser()->shown().isEmpty());
}
