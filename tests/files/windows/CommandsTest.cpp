#include "FilesWindowsFixture.h"
#include "TestWait.h"
#include "files/engine/FileOps.h"
#include "files/windows/BrowserRules.h"
#include "platform/KeyDownMonitor.h"
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>

namespace {

QStringList commandsTestTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            titles.append(QStringLiteral("—"));
        else
            titles.append(action->property("title").toString() +
                          (action->isEnabled() ? QString() : QStringLiteral(" (kapalı)")));
    }
    return titles;
}

template <typename F> bool commandsTestWait(F done)
{
    return TestWait::until(done, 5000);
}

// A workspace whose applications for a file a test sets.
class CommandsWorkspace final : public Workspace
{
public:
    QStringList apps;
    std::optional<QString> defaultApp;
    QList<QStringList> opened;
    QStringList applicationsForExtension(const QString &) const override { return apps; }
    std::optional<QString> defaultApplication(const QString &) const override { return defaultApp; }
    QString displayName(const QString &path) const override { return path.section('/', -1); }
    void open(const QStringList &paths, const QString &application, OpenCompletion) override
    {
        opened.append(paths + QStringList{application});
    }
};

} // namespace

TEST(BrowserRules, MenuShortcuts)
{
    // The window's command keys are Ctrl here; the menus give them in Qt's portable words.
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+Shift+N"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+Shift+."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period));
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+Alt+C"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+["), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(BrowserRules::menuShortcut("Alt+Left"), QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(BrowserRules::menuShortcut("F5"), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(BrowserRules::menuShortcut("F12"), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(BrowserRules::menuShortcut("Return"), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(BrowserRules::menuShortcut("Del"), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(BrowserRules::menuShortcut("Backspace"), QKeySequence(Qt::Key_Backspace));
    EXPECT_EQ(BrowserRules::menuShortcut("F"), QKeySequence(Qt::Key_F));
    EXPECT_EQ(BrowserRules::menuShortcut(""), QKeySequence());
    // Anything but one combination is no shortcut: a menu never names a key that does nothing.
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+"), QKeySequence());
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+C, Ctrl+V"), QKeySequence());
    EXPECT_EQ(BrowserRules::menuShortcut("Ctrl+Kaplan"), QKeySequence());
    EXPECT_EQ(BrowserRules::keyHint("Geri", {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::Key_F5)}),
              QStringLiteral("Geri (") + QKeySequence(Qt::CTRL | Qt::Key_BracketLeft).toString(QKeySequence::NativeText) +
                  QStringLiteral(" · F5)"));
    EXPECT_EQ(BrowserRules::keyHint("Geri", {}), QStringLiteral("Geri"));
}

TEST(BrowserRules, NextSelectionAfterTrash)
{
    EXPECT_EQ(BrowserRules::nextSelectionAfterTrash({2, 3}, 6), 4);
    EXPECT_EQ(BrowserRules::nextSelectionAfterTrash({4, 5}, 6), 3);
    EXPECT_EQ(BrowserRules::nextSelectionAfterTrash({0, 1, 2, 3, 4, 5}, 6), std::nullopt);
    EXPECT_EQ(BrowserRules::nextSelectionAfterTrash({1, 3}, 6), 4);
    EXPECT_EQ(BrowserRules::nextSelectionAfterTrash({}, 6), std::nullopt);
}

TEST_F(FilesWindowsTest, ContextMenus)
{
    const QString folder = mkdir(QStringLiteral("menü"));
    mkdir(QStringLiteral("menü/Klasör"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    writeFile(folder + QStringLiteral("/b.txt"), "b");
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();

    browser->selectItem(0);
    std::unique_ptr<QMenu> menu(browser->contextMenu(true));
    EXPECT_EQ(commandsTestTitles(menu.get()),
              (QStringList{"Aç", "Yeni sekmede aç", "Yeni pencerede aç", "—", "Kes", "Kopyala",
                           "Buraya yapıştır (kapalı)", "—", "Kısayol oluştur", "Yeniden adlandır", "Sil", "—",
                           "Yolu kopyala", "Hızlı Erişim'e sabitle", "Terminal'de aç", "Dosya yöneticisinde göster",
                           "—", "Özellikler"}));
    files.quickAccess().pin({QUrl::fromLocalFile(folder + QStringLiteral("/Klasör"))});
    menu.reset(browser->contextMenu(true));
    EXPECT_TRUE(commandsTestTitles(menu.get()).contains(QStringLiteral("Hızlı Erişim'den kaldır")));

    workspace.opened.clear();
    browser->selectItem(1);
    menu.reset(browser->contextMenu(true));
    EXPECT_EQ(
        commandsTestTitles(menu.get()),
        (QStringList{"Aç", "Birlikte aç", "—", "Kes", "Kopyala", "—", "Kısayol oluştur", "Yeniden adlandır",
                     "Sil", "—", "Yolu kopyala", "Terminal'de aç", "Dosya yöneticisinde göster", "—", "Özellikler"}));

    browser->selectAllItems();
    menu.reset(browser->contextMenu(true));
    EXPECT_EQ(
        commandsTestTitles(menu.get()),
        (QStringList{"Aç", "—", "Kes", "Kopyala", "—", "Kısayol oluştur", "Yeniden adlandır (kapalı)", "Sil",
                     "—", "Yolları kopyala", "Terminal'de aç", "Dosya yöneticisinde göster", "—", "Özellikler"}));

    // The background: paste follows the pasteboard.
    menu.reset(browser->contextMenu(false));
    EXPECT_EQ(commandsTestTitles(menu.get()),
              (QStringList{"Yeni", "—", "Yapıştır (kapalı)", "—", "Görünüm", "Sırala", "Yenile", "—",
                           "Yolu kopyala", "Terminal'de aç", "Dosya yöneticisinde göster", "—", "Özellikler"}));
    clipboard.write({QUrl::fromLocalFile(folder + QStringLiteral("/a.txt"))}, false);
    menu.reset(browser->contextMenu(false));
    EXPECT_EQ(commandsTestTitles(menu.get()).at(2), QStringLiteral("Yapıştır"));

    // View and sort submenus check exactly one of each pair.
    std::unique_ptr<QMenu> view(browser->viewMenu(nullptr));
    EXPECT_TRUE(view->actions().at(0)->isChecked());
    EXPECT_FALSE(view->actions().at(1)->isChecked());
    EXPECT_TRUE(view->actions().at(5)->isChecked()); // extensions shown by default
    std::unique_ptr<QMenu> sort(browser->sortMenu(nullptr));
    int keys = 0;
    for (int i = 0; i < 4; ++i)
        keys += sort->actions().at(i)->isChecked() ? 1 : 0;
    EXPECT_EQ(keys, 1);
    EXPECT_NE(sort->actions().at(5)->isChecked(), sort->actions().at(6)->isChecked());
}

TEST_F(FilesWindowsTest, OpenWithMenu)
{
    CommandsWorkspace apps;
    FilesWindows own(files, desktop, apps, dialogs); // its windows open with `apps`
    const QString file = writeFile(home() + QStringLiteral("/not.txt"), "x");
    FilesWindowController *w = own.open(std::optional<QString>(home()), {file}, nullptr);
    BrowserViewController *browser = w->browser();
    const FileItemPtr item = browser->selectedItems().value(0);
    ASSERT_TRUE(item);

    for (int i = 0; i < 25; ++i)
        apps.apps.append(QStringLiteral("/Applications/Uyg%1.app").arg(i, 2, 10, QLatin1Char('0')));
    apps.defaultApp = QStringLiteral("/Applications/Uyg07.app");
    std::unique_ptr<QMenu> menu(browser->openWithMenu(item, nullptr));
    const QStringList titles = commandsTestTitles(menu.get());
    EXPECT_EQ(titles.size(), 20 + 2 + 1);
    EXPECT_EQ(titles.at(0), QStringLiteral("Uyg07 (varsayılan)"));
    EXPECT_EQ(titles.at(1), QStringLiteral("—"));
    EXPECT_EQ(titles.at(2), QStringLiteral("Uyg00"));
    EXPECT_EQ(titles.at(titles.size() - 2), QStringLiteral("—"));
    EXPECT_EQ(titles.last(), QStringLiteral("Başka bir uygulama seç…"));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(apps.opened.value(0), (QStringList{file, QStringLiteral("/Applications/Uyg07.app")}));

    // Another application comes from the installed ones, and the items open with it.
    const QString chosen = QStringLiteral("/usr/share/applications/org.example.Notlar.desktop");
    dialogs.queueApplicationAnswer(std::nullopt);
    dialogs.queueApplicationAnswer(QStringList{chosen});
    menu->actions().last()->trigger();
    EXPECT_EQ(apps.opened.size(), 1) << "cancelled";
    menu->actions().last()->trigger();
    EXPECT_EQ(apps.opened.value(1), (QStringList{file, chosen}));
    EXPECT_TRUE(dialogs.panels().isEmpty());
    ASSERT_EQ(dialogs.applicationPanels().size(), 2);
    EXPECT_EQ(dialogs.applicationPanels().first().prompt, QStringLiteral("Aç"));
    EXPECT_EQ(dialogs.applicationPanels().first().message, QStringLiteral("“not.txt” hangi uygulamayla açılsın?"));

    apps.apps.clear();
    apps.defaultApp.reset();
    menu.reset(browser->openWithMenu(item, nullptr));
    EXPECT_EQ(commandsTestTitles(menu.get()), QStringList{"Başka bir uygulama seç…"});
    own.closeAll();
    flush();
}

TEST_F(FilesWindowsTest, InlineRename)
{
    files.fileOps().errorCapture = QStringList();
    const QString folder = mkdir(QStringLiteral("ad"));
    writeFile(folder + QStringLiteral("/Rapor 2024.docx"), "r");
    writeFile(folder + QStringLiteral("/README"), "r");
    writeFile(folder + QStringLiteral("/Var.txt"), "v");
    mkdir(QStringLiteral("ad/Proje 2.0"));
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    auto rename = [&](const QString &name, const QString &typed, int key = Qt::Key_Return) {
        browser->beginRename(folder + QLatin1Char('/') + name);
        QLineEdit *editor = browser->renameEditor();
        EXPECT_TRUE(editor);
        if (!editor)
            return QString();
        const QString shown = editor->text() + QLatin1Char('|') + editor->selectedText();
        if (!typed.isNull())
            editor->setText(typed);
        QTest::keyClick(editor, Qt::Key(key));
        return shown;
    };
    auto exists = [&](const QString &name) { return QFileInfo::exists(folder + QLatin1Char('/') + name); };

    // Extensions shown: the base is selected, the extension kept.
    EXPECT_EQ(rename("Rapor 2024.docx", "Özet.docx"), QStringLiteral("Rapor 2024.docx|Rapor 2024"));
    EXPECT_TRUE(exists("Özet.docx"));
    EXPECT_EQ(browser->selectedPaths(), QStringList{folder + QStringLiteral("/Özet.docx")});

    // Extensions hidden: the editor shows the base, the extension comes back.
    settings.setShowExtensions(false);
    EXPECT_EQ(rename("Özet.docx", "Rapor"), QStringLiteral("Özet|Özet"));
    EXPECT_TRUE(exists("Rapor.docx"));
    EXPECT_EQ(rename("README", QString()), QStringLiteral("README|README"));
    EXPECT_TRUE(exists("README"));
    // An emptied name is refused by the engine; no ".docx" appears.
    rename("Rapor.docx", "");
    EXPECT_TRUE(exists("Rapor.docx"));
    EXPECT_FALSE(exists(".docx"));
    ASSERT_FALSE(files.fileOps().errorCapture->isEmpty());
    EXPECT_EQ(files.fileOps().errorCapture->last(), QStringLiteral("Ad boş olamaz."));
    settings.setShowExtensions(true);

    // A folder: the whole name. Escape and an unchanged Return touch nothing.
    EXPECT_EQ(rename("Proje 2.0", "Başka", Qt::Key_Escape), QStringLiteral("Proje 2.0|Proje 2.0"));
    EXPECT_TRUE(exists("Proje 2.0"));
    const qsizetype errors = files.fileOps().errorCapture->size();
    rename("Proje 2.0", QString());
    EXPECT_EQ(files.fileOps().errorCapture->size(), errors);
    EXPECT_FALSE(browser->isRenaming());

    // An existing name: the engine refuses, both stay.
    rename("README", "Var.txt");
    EXPECT_TRUE(exists("README"));
    EXPECT_EQ(files.fileOps().errorCapture->size(), errors + 1);

    // A second rename during the first commits the first on its own entry.
    browser->beginRename(folder + QStringLiteral("/README"));
    browser->renameEditor()->setText(QStringLiteral("BENİOKU"));
    browser->beginRename(folder + QStringLiteral("/Var.txt"));
    EXPECT_TRUE(exists("BENİOKU"));
    EXPECT_TRUE(browser->isRenaming());
    QTest::keyClick(browser->renameEditor(), Qt::Key_Escape);
    EXPECT_TRUE(exists("Var.txt"));
    files.fileOps().errorCapture.reset();
}

TEST_F(FilesWindowsTest, TypeSelectInTheGrid)
{
    const QString folder = mkdir(QStringLiteral("tür"));
    for (const char *name : {"Ana", "ana2", "Arşiv", "Belge"})
        writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), "x");
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    w->setViewMode(QStringLiteral("icons"), false);
    auto selected = [&] {
        return browser->selectedItems().value(0) ? browser->selectedItems().first()->name : QString();
    };

    browser->selectItem(0);
    scheduler.advance(2);
    browser->typeSelect("a");
    EXPECT_EQ(selected(), QStringLiteral("ana2"));
    scheduler.advance(1.5);
    browser->typeSelect("a");
    EXPECT_EQ(selected(), QStringLiteral("Arşiv"));
    scheduler.advance(1.5);
    browser->typeSelect("a");
    EXPECT_EQ(selected(), QStringLiteral("Ana"));

    scheduler.advance(2);
    browser->typeSelect("a");
    scheduler.advance(0.5);
    browser->typeSelect("r");
    EXPECT_EQ(selected(), QStringLiteral("Arşiv"));

    browser->selectItem(0);
    scheduler.advance(2);
    const int beeps = desktop.beepCount();
    browser->typeSelect("a");
    scheduler.advance(0.5);
    browser->typeSelect("a");
    EXPECT_EQ(selected(), QStringLiteral("ana2"));
    EXPECT_EQ(desktop.beepCount(), beeps + 1);
}

TEST_F(FilesWindowsTest, ClipboardCommandsOnRealFiles)
{
    const QString a = mkdir(QStringLiteral("a"));
    const QString b = mkdir(QStringLiteral("b"));
    writeFile(a + QStringLiteral("/x.txt"), "x");
    writeFile(a + QStringLiteral("/y z.txt"), "y");
    FilesWindowController *left = openAt(a);
    FilesWindowController *right = openAt(b);

    left->browser()->selectAllItems();
    left->browser()->copyPaths();
    EXPECT_EQ(pasteboard.string(), QString(a + "/x.txt\n" + a + "/y z.txt"));
    left->browser()->select({}, false);
    left->browser()->copyPaths();
    EXPECT_EQ(pasteboard.string(), a);

    // Cut in one window, paste in another: a move.
    left->browser()->select({a + QStringLiteral("/x.txt")}, false);
    left->browser()->copySelection(true);
    right->browser()->pasteHere();
    EXPECT_TRUE(commandsTestWait([&] { return QFileInfo::exists(b + QStringLiteral("/x.txt")); }));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/x.txt")));

    // Escape forgets a cut: the paste copies.
    left->browser()->select({a + QStringLiteral("/y z.txt")}, false);
    left->browser()->copySelection(true);
    EXPECT_TRUE(left->browser()->handleKeyDown(KeyDownEvent{53, 0, QStringLiteral("\x1b")}));
    EXPECT_FALSE(clipboard.read().isCut);
    right->browser()->pasteHere();
    EXPECT_TRUE(commandsTestWait([&] { return QFileInfo::exists(b + QStringLiteral("/y z.txt")); }));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/y z.txt")));

    // ⌥⌘V moves a copy.
    writeFile(a + QStringLiteral("/w.txt"), "w");
    left->browser()->reload(true, false);
    left->browser()->select({a + QStringLiteral("/w.txt")}, false);
    left->browser()->copySelection(false);
    right->window()->performKeyEquivalent(
        KeyDownEvent{9, KeyDownEvent::commandFlag | KeyDownEvent::optionFlag, QStringLiteral("v")}, false);
    EXPECT_TRUE(commandsTestWait([&] { return QFileInfo::exists(b + QStringLiteral("/w.txt")); }));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/w.txt")));

    // Nothing selected: copy beeps.
    left->browser()->select({}, false);
    const int beeps = desktop.beepCount();
    left->browser()->copySelection(false);
    EXPECT_EQ(desktop.beepCount(), beeps + 1);
}

// Other file managers read a cut from their own marks on the clipboard; ours carries theirs too.
TEST_F(FilesWindowsClipboardTest, CutAndCopyCarryOtherFileManagersMarks)
{
    const QString a = mkdir(QStringLiteral("a"));
    writeFile(a + QStringLiteral("/x.txt"), "x");
    writeFile(a + QStringLiteral("/y z.txt"), "y");
    FilesWindowController *w = openAt(a);
    const QByteArray x = QUrl::fromLocalFile(a + QStringLiteral("/x.txt")).toEncoded();
    const QByteArray y = QUrl::fromLocalFile(a + QStringLiteral("/y z.txt")).toEncoded();
    auto format = [](const QString &mime) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(mime) ? data->data(mime) : QByteArray("(yok)");
    };

    w->browser()->selectAllItems();
    w->browser()->copySelection(true);
    EXPECT_EQ(format("x-special/gnome-copied-files"), "cut\n" + x + "\n" + y);
    EXPECT_EQ(format("application/x-kde-cutselection"), "1");
    EXPECT_EQ(format("text/uri-list"), x + "\r\n" + y + "\r\n");
    EXPECT_EQ(format(FilesClipboard::cutType), "1");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), a + "/x.txt\n" + a + "/y z.txt");

    // Escape ends the cut for the other file managers as well: their paste copies.
    EXPECT_TRUE(w->browser()->handleKeyDown(KeyDownEvent{53, 0, QStringLiteral("\x1b")}));
    EXPECT_EQ(format("x-special/gnome-copied-files"), "copy\n" + x + "\n" + y);
    EXPECT_EQ(format("application/x-kde-cutselection"), "(yok)");
    EXPECT_EQ(format("text/uri-list"), x + "\r\n" + y + "\r\n");

    w->browser()->select({a + QStringLiteral("/x.txt")}, false);
    w->browser()->copySelection(false);
    EXPECT_EQ(format("x-special/gnome-copied-files"), "copy\n" + x);
    EXPECT_EQ(format("application/x-kde-cutselection"), "(yok)");
    EXPECT_EQ(format(FilesClipboard::cutType), "(yok)");
}

// A cut another file manager put on the clipboard pastes as a move, in either of their forms.
TEST_F(FilesWindowsClipboardTest, PasteOfAnotherFileManagersCut)
{
    const QString a = mkdir(QStringLiteral("a"));
    const QString b = mkdir(QStringLiteral("b"));
    FilesWindowController *w = openAt(b);
    struct Case
    {
        const char *name;
        QByteArray copiedFiles; // "%1" stands for the file's URL
        QByteArray uriList;
        QByteArray kdeCut;
        bool moves;
    };
    const Case cases[] = {
        {"gnome-cut.txt", "cut\n%1", {}, {}, true},
        {"gnome-cut-crlf.txt", "cut\r\n%1\r\n", "%1\r\n", {}, true},
        {"kde-cut.txt", {}, "%1\r\n", "1", true},
        {"gnome-copy.txt", "copy\n%1", "%1\r\n", {}, false},
        {"kde-copy.txt", {}, "%1\r\n", "0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = writeFile(a + QLatin1Char('/') + QLatin1String(c.name), "x");
        const QByteArray url = QUrl::fromLocalFile(source).toEncoded();
        auto *mime = new QMimeData;
        if (!c.copiedFiles.isEmpty())
            mime->setData("x-special/gnome-copied-files", QByteArray(c.copiedFiles).replace("%1", url));
        if (!c.uriList.isEmpty())
            mime->setData("text/uri-list", QByteArray(c.uriList).replace("%1", url));
        if (!c.kdeCut.isEmpty())
            mime->setData("application/x-kde-cutselection", c.kdeCut);
        QGuiApplication::clipboard()->setMimeData(mime);
        ASSERT_TRUE(clipboard.canPaste());
        EXPECT_EQ(clipboard.read().isCut, c.moves);
        // Escape in our window leaves another program's cut alone.
        EXPECT_FALSE(w->browser()->handleKeyDown(KeyDownEvent{53, 0, QStringLiteral("\x1b")}));

        w->browser()->pasteHere();
        const QString target = b + QLatin1Char('/') + QLatin1String(c.name);
        EXPECT_TRUE(commandsTestWait([&] { return QFileInfo::exists(target); }));
        EXPECT_EQ(QFileInfo::exists(source), !c.moves);
    }
}

TEST_F(FilesWindowsTest, NewFolderWhileFilteringStartsItsRename)
{
    const QString folder = mkdir(QStringLiteral("yeni"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    FilesWindowController *w = openAt(folder);
    w->search()->setText(QStringLiteral("a.t"));
    w->browser()->newItem(FileOps::NewKind::folder);
    EXPECT_TRUE(w->search()->text().isEmpty());
    EXPECT_TRUE(w->browser()->query().isEmpty());
    scheduler.runPending();
    ASSERT_TRUE(w->browser()->isRenaming());
    EXPECT_EQ(w->browser()->renameEditor()->selectedText(), QStringLiteral("Yeni Klasör"));
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{folder + QStringLiteral("/Yeni Klasör")});
    QTest::keyClick(w->browser()->renameEditor(), Qt::Key_Escape);
}

// "Kısayol oluştur" in the list's menu leaves a symbolic link beside the item, which `ls` shows
// as a link to it and the list as an alias, selected; opening it opens what it leads to.
TEST_F(FilesWindowsTest, MakingAnAliasFromTheMenuLeavesASymbolicLink)
{
    const QString folder = mkdir(QStringLiteral("kısayol"));
    const QString target = mkdir(QStringLiteral("kısayol/Projeler"));
    FilesWindowController *w = openAt(folder);
    BrowserViewController *browser = w->browser();
    browser->select({target}, false);
    std::unique_ptr<QMenu> menu(browser->contextMenu(true));
    QAction *make = nullptr;
    for (QAction *action : menu->actions())
        if (action->property("title").toString() == QStringLiteral("Kısayol oluştur"))
            make = action;
    ASSERT_TRUE(make);
    make->trigger();
    scheduler.runPending();

    QProcess ls;
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    ls.waitForFinished();
    const QString listed = QString::fromUtf8(ls.readAllStandardOutput());
    const QString line = listed.split(QLatin1Char('\n')).filter(QStringLiteral("Projeler - Kısayol")).value(0);
    EXPECT_TRUE(line.startsWith(QLatin1Char('l'))) << listed.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("Projeler - Kısayol -> Projeler"))) << listed.toStdString();

    const QString alias = folder + QStringLiteral("/Projeler - Kısayol");
    ASSERT_EQ(browser->selectedPaths(), QStringList{alias});
    const QModelIndex row = browser->table()->selectionModel()->selectedRows().value(0);
    EXPECT_EQ(row.siblingAtColumn(BrowserViewController::kindColumn).data().toString(), QStringLiteral("Kısayol (takma ad)"));
    browser->openSelection(false);
    EXPECT_EQ(w->current(), target);
}
