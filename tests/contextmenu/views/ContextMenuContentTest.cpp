#include "contextmenu/views/ContextMenuContent.h"

#include "../FakeWorkspace.h"
#include "../QtPrint.h"
#include "HostileIconTheme.h"
#include "TempHome.h"
#include "TestWait.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/FileManagerActions.h"
#include "contextmenu/views/ExtensionStatusCard.h"
#include "contextmenu/views/FileIcon.h"
#include "contextmenu/views/MenuItemsPanel.h"
#include "contextmenu/views/MenuPreviewPanel.h"
#include "contextmenu/views/TemplatesPanel.h"
#include "files/windows/FilesWindowController.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"
#include "ui/KitLabel.h"
#include "ui/Switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace {

class ContextMenuContentTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        // Dolphin is the one file manager of this desktop; nothing is registered yet.
        m_savedPath = qgetenv("PATH");
        writeScript(scratch() + QStringLiteral("/bin/dolphin"), "exit 0\n");
        qputenv("PATH", TestSupport::sealedPath({scratch() + QStringLiteral("/bin")}));
        workspace.installed.insert(QStringLiteral("com.apple.Terminal"),
                                   QStringLiteral("/System/Applications/Utilities/Terminal.app"));
        workspace.installed.insert(QStringLiteral("com.googlecode.iterm2"),
                                   QStringLiteral("/Applications/iTerm.app"));
        workspace.installed.insert(QStringLiteral("com.microsoft.Word"),
                                   QStringLiteral("/Applications/Microsoft Word.app"));
        store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                                   Defaults::standard());
    }
    void TearDown() override
    {
        page.reset();
        store.reset();
        Dialogs::setShared(nullptr);
        qputenv("PATH", m_savedPath);
        TempHomeTest::TearDown();
    }

    ContextMenuContent &showPage(int width = 1000, int height = 1600)
    {
        page = std::make_unique<ContextMenuContent>(*store, dialogs);
        page->resize(width, height);
        page->show();
        QApplication::processEvents();
        return *page;
    }
    static bool spinUntil(const std::function<bool()> &done) { return TestWait::until(done); }
    Switch *itemSwitch(const QString &kind) const
    {
        QWidget *row = page->findChild<QWidget *>(QStringLiteral("contextmenu.item.") + kind);
        return row ? row->findChild<Switch *>(QStringLiteral("switch")) : nullptr;
    }
    ContextMenuConfig onDisk() const
    {
        return ContextMenuConfig::load(
            home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json"));
    }

    QByteArray m_savedPath;
    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    std::unique_ptr<ContextMenuStore> store;
    std::unique_ptr<ContextMenuContent> page;
};

TEST_F(ContextMenuContentTest, PageFollowsTheStoreAndLooksFinished)
{
    writeFile(home() + QStringLiteral("/.local/share/tessaran/Templates/Fatura.docx"), "x");
    ContextMenuContent &content = showPage();
    EXPECT_TRUE(content.sideBySide());
    ASSERT_TRUE(spinUntil([&] { return store->extensionState() == FinderExtensionState::notRegistered; }));
    QApplication::processEvents();
    EXPECT_EQ(content.statusCard()->titleText(), QStringLiteral("Dosya yöneticisi eylemleri kayıtlı değil"));
    EXPECT_EQ(content.statusCard()->button()->text(), QStringLiteral("Uzantıyı Kaydet"));
    EXPECT_EQ(content.statusCard()->rowTexts(), QStringList{QStringLiteral("Dolphin\tkayıtlı değil")});
    EXPECT_TRUE(content.statusCard()->detailText().startsWith(
        QStringLiteral("Kaydet, menüyü aşağıdaki dosya yöneticilerine sağ tık eylemleri olarak yazar")));
    EXPECT_EQ(content.itemsPanel()->list()->count(), 8);
    // Every row shown, none cut by the list: a row whose explanation wraps is that much higher.
    QListWidget *items = content.itemsPanel()->list();
    int rows = 0;
    for (int i = 0; i < items->count(); ++i) {
        EXPECT_GE(items->visualItemRect(items->item(i)).height(), 46);
        rows += items->visualItemRect(items->item(i)).height();
    }
    EXPECT_EQ(items->height(), rows + 8);
    EXPECT_EQ(content.itemsPanel()->terminalPicker()->count(), 2);
    // Dolphin keeps hidden files per folder: the hidden-files item says its switch misses it.
    QWidget *hiddenRow = content.findChild<QWidget *>(QStringLiteral("contextmenu.item.hiddenFiles"));
    ASSERT_NE(hiddenRow, nullptr);
    QWidget *hiddenNote = hiddenRow->findChild<QWidget *>(QStringLiteral("hiddenNote"));
    ASSERT_NE(hiddenNote, nullptr);
    EXPECT_TRUE(hiddenNote->toolTip().startsWith(QStringLiteral("Dolphin gizli dosyaları")));
    EXPECT_TRUE(hiddenNote->isVisible());
    content.grab().save(QStringLiteral("/tmp/ctxsvc-contextmenu-page.png"));

    // Narrow: the preview goes below the items.
    content.resize(700, 1600);
    QApplication::processEvents();
    EXPECT_FALSE(content.sideBySide());
    content.resize(1000, 1600);
    QApplication::processEvents();
    EXPECT_TRUE(content.sideBySide());
}

// Each file manager holding our actions offers its own place to switch them: caja-actions' editor
// for the file-manager actions where it is installed; Dolphin has no settings program a button
// could open for them (a folder is no place to switch them): its row says where its own settings
// keep them. The row says which actions the user switched off there.
TEST_F(ContextMenuContentTest, StatusRowsOpenEachFileManagersActionSettings)
{
    writeScript(scratch() + QStringLiteral("/bin/caja"), "exit 0\n");
    const QString editor = writeScript(scratch() + QStringLiteral("/tools/caja-actions-config-tool"), "exit 0\n");
    ToolPaths::set(QStringLiteral("caja-actions-config-tool"), editor);
    FileManagerActions::write(store->config(), QString(),
                              {FileManagerFormat::fileManagerActions, FileManagerFormat::dolphin});
    writeFile(AppPaths::configHome() + QStringLiteral("/kservicemenurc"), "[Show]\n0-cut=false\n");
    ContextMenuContent &content = showPage();
    store->refreshExtensionState();
    ASSERT_TRUE(spinUntil([&] {
        return content.statusCard()->rowTexts().contains(QStringLiteral("Dolphin\tkayıtlı · kapalı: Kes"));
    })) << content.statusCard()->rowTexts().join('|').toStdString();
    const QList<QPushButton *> buttons =
        content.statusCard()->findChildren<QPushButton *>(QStringLiteral("contextmenu.status.settings"));
    ASSERT_EQ(buttons.size(), 1);
    ASSERT_TRUE(buttons.first()->isVisible());
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    EXPECT_EQ(workspace.launched, QList<QStringList>{QStringList{editor}});
    EXPECT_TRUE(workspace.urls.isEmpty());
    const QList<QLabel *> wheres = content.statusCard()->findChildren<QLabel *>(QStringLiteral("contextmenu.status.where"));
    ASSERT_EQ(wheres.size(), 1);
    EXPECT_TRUE(wheres.first()->isVisible());
    EXPECT_EQ(wheres.first()->text(), QStringLiteral("Dolphin'de açıp kapatma: Ayarlar menüsünde, Bağlam Menüsü bölümü."));
}

// The file managers' rows are made anew when they change; shown before they were in the card they
// were a window of their own for a moment, one the window manager would map and place.
TEST_F(ContextMenuContentTest, StatusRowsAreNeverAWindowOfTheirOwn)
{
    struct ShownWindows : QObject {
        QStringList names;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
                    names.append(widget->objectName());
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    ContextMenuContent &content = showPage();
    ASSERT_TRUE(spinUntil([&] { return store->extensionState() == FinderExtensionState::notRegistered; }));
    writeScript(scratch() + QStringLiteral("/bin/caja"), "exit 0\n");
    store->refreshExtensionState();
    ASSERT_TRUE(spinUntil([&] { return content.statusCard()->rowTexts().size() == 2; }));
    QApplication::processEvents();
    qApp->removeEventFilter(&shown);
    EXPECT_FALSE(shown.names.contains(QStringLiteral("contextmenu.status.rows"))) << shown.names.join('|').toStdString();
    auto *rows = content.statusCard()->findChild<QWidget *>(QStringLiteral("contextmenu.status.rows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->isVisible());
}

// A second copy that could not open the command channel says so on its page, where the user looks,
// and stops saying it once it listens. (It said so on standard error only.)
TEST_F(ContextMenuContentTest, StatusCardSaysWhenAnotherCopyHoldsTheChannel)
{
    ContextMenuContent &content = showPage();
    EXPECT_TRUE(content.statusCard()->channelText().isEmpty());
    const QString problem =
        QStringLiteral("Başka bir Tessaran kopyası komut kanalını tutuyor; dosya yöneticisinin komutları ona gider.");
    store->setChannelProblem(problem);
    QApplication::processEvents();
    EXPECT_EQ(content.statusCard()->channelText(), problem);
    store->setChannelProblem({});
    QApplication::processEvents();
    EXPECT_TRUE(content.statusCard()->channelText().isEmpty());
}

TEST_F(ContextMenuContentTest, ItemRowsFollowEveryChangeOfWidth)
{
    // The page's width in a window of 1100 points, then in one of 860 (the minimum).
    ContextMenuContent &content = showPage(828, 1600);
    QListWidget *list = content.itemsPanel()->list();
    ASSERT_EQ(list->count(), 8);
    for (const int width : {828, 576, 700, 576}) {
        SCOPED_TRACE(width);
        content.resize(width, 1600);
        QApplication::processEvents();
        const QRect viewport = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i) {
            QWidget *row = list->itemWidget(list->item(i));
            auto *toggle = row->findChild<Switch *>(QStringLiteral("switch"));
            const QRect at(toggle->mapTo(list->viewport(), QPoint(0, 0)), toggle->size());
            EXPECT_TRUE(viewport.contains(at)) << row->objectName().toStdString();
            EXPECT_EQ(row->width(), viewport.width()) << row->objectName().toStdString();
        }
    }
    // At the narrow width the long explanations take a second line, whole inside their row.
    bool taller = false;
    for (auto *label : list->findChildren<KitLabel *>(QStringLiteral("subtitle"))) {
        const QWidget *row = label->parentWidget();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_TRUE(row->rect().contains(QRect(label->mapTo(row, QPoint()), label->size())))
            << label->text().toStdString();
        taller = taller || row->height() > 46;
    }
    EXPECT_TRUE(taller);
}

// The items' switches stand in one column with the switch below the list.
TEST_F(ContextMenuContentTest, ItemSwitchesLineUpWithTheSwitchBelow)
{
    ContextMenuContent &content = showPage();
    MenuItemsPanel *panel = content.itemsPanel();
    QWidget *rename = panel->renameSwitch();
    const int right = rename->mapTo(panel, QPoint(rename->width(), 0)).x();
    const QList<Switch *> switches = panel->list()->findChildren<Switch *>(QStringLiteral("switch"));
    ASSERT_FALSE(switches.isEmpty());
    for (Switch *toggle : switches)
        EXPECT_EQ(toggle->mapTo(panel, QPoint(toggle->width(), 0)).x(), right)
            << toggle->parentWidget()->objectName().toStdString();
}

// The type and pinned-application grids: 8 points between columns, 4 between rows.
TEST_F(ContextMenuContentTest, GridRowsStandFourPointsApart)
{
    store->updateConfig([](ContextMenuConfig &c) {
        for (int i = 0; i < 6; ++i)
            c.pinnedApps.append(PinnedApp{QStringLiteral("/usr/share/applications/a%1.desktop").arg(i),
                                          QStringLiteral("Uygulama %1").arg(i)});
    });
    ContextMenuContent &content = showPage();
    for (const QString &prefix :
         {QStringLiteral("contextmenu.type."), QStringLiteral("contextmenu.pinned./")}) {
        SCOPED_TRACE(prefix.toStdString());
        QList<QRect> cells;
        for (QWidget *w : content.findChildren<QWidget *>()) {
            if (w->objectName().startsWith(prefix) && w->isVisible())
                cells.append(QRect(w->mapTo(&content, QPoint(0, 0)), w->size()));
        }
        ASSERT_GE(cells.size(), 4);
        std::optional<int> rowGap;
        std::optional<int> columnGap;
        for (const QRect &a : cells) {
            for (const QRect &b : cells) {
                if (b.left() == a.left() && b.top() > a.bottom() &&
                    (!rowGap || b.top() - a.bottom() - 1 < *rowGap))
                    rowGap = b.top() - a.bottom() - 1;
                if (b.top() == a.top() && b.left() > a.right() &&
                    (!columnGap || b.left() - a.right() - 1 < *columnGap))
                    columnGap = b.left() - a.right() - 1;
            }
        }
        ASSERT_TRUE(rowGap && columnGap);
        EXPECT_EQ(*rowGap, 4);
        EXPECT_EQ(*columnGap, 8);
    }
}

TEST_F(ContextMenuContentTest, EmptyTerminalPickerSaysSo)
{
    workspace.installed.clear();
    store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                               Defaults::standard());
    ContextMenuContent &content = showPage();
    QComboBox *picker = content.itemsPanel()->terminalPicker();
    ASSERT_TRUE(store->terminals().isEmpty());
    EXPECT_EQ(picker->count(), 0);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(picker->placeholderText(), QStringLiteral("Terminal bulunamadı"));
    EXPECT_FALSE(picker->isEnabled());
}

// None of the known terminals, but a terminal's desktop entry: the picker names it, and it is the
// one "Terminal'de Aç" starts.
TEST_F(ContextMenuContentTest, TerminalPickerNamesTheInstalledTerminal)
{
    workspace.installed.clear();
    // The terminal's program is the fixture's own, as its entry is.
    writeScript(programs() + QStringLiteral("/xterm"), "exit 0\n");
    writeFile(
        home() + QStringLiteral("/.local/share/applications/debian-xterm.desktop"),
        "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nCategories=System;TerminalEmulator;\n");
    store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                               Defaults::standard());
    ContextMenuContent &content = showPage();
    QComboBox *picker = content.itemsPanel()->terminalPicker();
    ASSERT_EQ(store->terminals().size(), 1);
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(picker->currentText(), QStringLiteral("XTerm"));
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("debian-xterm.desktop"));
    EXPECT_EQ(onDisk().terminalName, QStringLiteral("XTerm"));
}

// Foot sorts first, but the user's terminal (x-terminal-emulator points at QTerminal) is the one the
// item starts when none is chosen: the item, the picker, the row's line and the file window's item
// name it alike.
TEST_F(ContextMenuContentTest, TheTerminalItemNamesTheUsersOwnTerminal)
{
    workspace.installed.clear();
    const QString qterminal = writeScript(programs() + QStringLiteral("/qterminal"), "exit 0\n");
    writeScript(programs() + QStringLiteral("/foot"), "exit 0\n");
    ASSERT_TRUE(QFile::link(qterminal, programs() + QStringLiteral("/x-terminal-emulator")));
    const QString apps = home() + QStringLiteral("/.local/share/applications/");
    writeFile(apps + QStringLiteral("foot.desktop"),
              "[Desktop Entry]\nType=Application\nName=Foot\nExec=foot\nCategories=System;TerminalEmulator;\n");
    writeFile(apps + QStringLiteral("qterminal.desktop"),
              "[Desktop Entry]\nType=Application\nName=QTerminal\nExec=qterminal\nCategories=System;TerminalEmulator;\n");
    store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                               Defaults::standard());
    ContextMenuContent &content = showPage();
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("qterminal.desktop"));
    EXPECT_EQ(onDisk().terminalName, QStringLiteral("QTerminal"));
    QComboBox *picker = content.itemsPanel()->terminalPicker();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentText(), QStringLiteral("QTerminal"));
    QWidget *terminalRow = content.findChild<QWidget *>(QStringLiteral("contextmenu.item.terminal"));
    ASSERT_TRUE(terminalRow);
    EXPECT_TRUE(terminalRow->findChild<QLabel *>(QStringLiteral("title"))
                    ->text()
                    .startsWith(QStringLiteral("QTerminal'de Aç")));
    QStringList details;
    for (const QLabel *label : content.itemsPanel()->findChildren<QLabel *>(QStringLiteral("settingDetail")))
        details << label->text();
    EXPECT_TRUE(details.contains(QStringLiteral("“QTerminal'de Aç” bu uygulamayı kullanır."))) << details.join('|').toStdString();
    EXPECT_EQ(FilesWindowController::openTerminalTitle(workspace), QStringLiteral("QTerminal'de aç"));

    // A choice on the page is the user's: kept, and every text of the page follows it.
    const int foot = picker->findData(QStringLiteral("foot.desktop"));
    ASSERT_GE(foot, 0);
    picker->setCurrentIndex(foot);
    Q_EMIT picker->activated(foot);
    EXPECT_EQ(onDisk().terminalName, QStringLiteral("Foot"));
    store->refreshDetection();
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("foot.desktop"));
    details.clear();
    for (const QLabel *label : content.itemsPanel()->findChildren<QLabel *>(QStringLiteral("settingDetail")))
        details << label->text();
    EXPECT_TRUE(details.contains(QStringLiteral("“Foot'ta Aç” bu uygulamayı kullanır."))) << details.join('|').toStdString();
}

TEST_F(ContextMenuContentTest, SwitchesAndPickerWriteTheConfiguration)
{
    ContextMenuContent &content = showPage();
    Switch *copy = itemSwitch(QStringLiteral("copyPath"));
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(onDisk().isEnabled(ContextMenuItemKind::copyPath));
    // The row stays in place and the preview drops the item.
    EXPECT_EQ(content.itemsPanel()->list()->count(), 8);
    bool inPreview = false;
    for (const auto &row : content.previewPanel()->mainRows())
        inPreview = inPreview || row.title == QStringLiteral("Yolu Kopyala");
    EXPECT_FALSE(inPreview);

    QComboBox *picker = content.itemsPanel()->terminalPicker();
    const int iterm = picker->findData(QStringLiteral("com.googlecode.iterm2"));
    ASSERT_GE(iterm, 0);
    picker->setCurrentIndex(iterm);
    Q_EMIT picker->activated(iterm);
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("com.googlecode.iterm2"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows drawn before
    QWidget *terminalRow = content.findChild<QWidget *>(QStringLiteral("contextmenu.item.terminal"));
    ASSERT_TRUE(terminalRow);
    EXPECT_TRUE(terminalRow->findChild<QLabel *>(QStringLiteral("title"))
                    ->text()
                    .startsWith(QStringLiteral("iTerm'de Aç")));

    content.itemsPanel()->moveRows({2}, 0);
    EXPECT_EQ(onDisk().items.first().kind, ContextMenuItemKind::terminal);
    EXPECT_EQ(onDisk().items.at(1).kind, ContextMenuItemKind::newItem);

    // Where the system has an Accessibility permission to start the renaming with.
    AccessibilityTrust::setPermissionExists(true);
    content.itemsPanel()->refresh();
    QTest::mouseClick(content.itemsPanel()->renameSwitch(), Qt::LeftButton);
    EXPECT_FALSE(onDisk().renameAfterCreate);
}

// Switches never promise what cannot happen: with nothing to start a file manager's renaming (X11)
// the rename switch is off and takes no click, its line saying what happens instead; VS Code, not
// installed, has its switch off and taking no click, whatever is saved for it. Clicked all the
// same, nothing is written.
TEST_F(ContextMenuContentTest, SwitchesThatCannotActAreOffAndTakeNoClick)
{
    ASSERT_FALSE(AccessibilityTrust::permissionExists());
    ASSERT_TRUE(store->config().renameAfterCreate);
    ASSERT_TRUE(store->config().isEnabled(ContextMenuItemKind::vscode));
    ASSERT_FALSE(store->config().vscodePath);
    ContextMenuContent &content = showPage();
    Switch *rename = content.itemsPanel()->renameSwitch();
    EXPECT_FALSE(rename->isOn());
    EXPECT_FALSE(rename->isSwitchEnabled());
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_TRUE(onDisk().renameAfterCreate);
    EXPECT_FALSE(rename->isOn());

    Switch *vscode = itemSwitch(QStringLiteral("vscode"));
    ASSERT_TRUE(vscode);
    EXPECT_FALSE(vscode->isOn());
    EXPECT_FALSE(vscode->isSwitchEnabled());
    QTest::mouseClick(vscode, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(onDisk().isEnabled(ContextMenuItemKind::vscode));
    EXPECT_FALSE(itemSwitch(QStringLiteral("vscode"))->isOn());
}

// A template's row shows the file's own icon, by its type: a folder whose name has a dot is a
// folder, a "Makefile" is a document, not a folder for having no ending.
TEST_F(ContextMenuContentTest, TemplateRowsShowEachFilesOwnIcon)
{
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    writeFile(templates + QStringLiteral("/Makefile"), "all:\n\ttrue\n");
    writeFile(templates + QStringLiteral("/notlar.txt"), "merhaba\n");
    QDir().mkpath(templates + QStringLiteral("/iskelet.d"));
    ContextMenuContent &content = showPage();
    QHash<QString, QImage> icons; // by the file name its row shows
    for (QLabel *icon : content.templatesPanel()->findChildren<QLabel *>(QStringLiteral("templateIcon")))
        for (KitLabel *text : icon->parentWidget()->findChildren<KitLabel *>())
            icons.insert(text->text(), icon->pixmap().toImage());
    ASSERT_TRUE(icons.contains(QStringLiteral("Makefile")));
    ASSERT_TRUE(icons.contains(QStringLiteral("iskelet.d")));
    ASSERT_TRUE(icons.contains(QStringLiteral("notlar.txt")));
    const QImage folder = FileIcon::icon(std::nullopt)->pixmap(24, 24).toImage();
    EXPECT_EQ(icons.value(QStringLiteral("iskelet.d")), folder);
    EXPECT_NE(icons.value(QStringLiteral("Makefile")), folder);
    EXPECT_NE(icons.value(QStringLiteral("notlar.txt")), folder);
}

// Another program left a FIFO, a file larger than any icon and a link to a device under the icon
// names of a template's type and of a pinned application, in the user's icon theme. The page comes
// up, each such row draws the theme's generic icon in their place, and nobody ever opened the FIFO.
TEST_F(ContextMenuContentTest, IconsUnderAPipeAHugeFileOrADeviceGiveWayToTheGenericOnes)
{
    HostileIconTheme theme(home());
    theme.drawn(QStringLiteral("text-x-generic"), Qt::green);
    theme.drawn(QStringLiteral("application-x-executable"), Qt::blue);
    struct Case
    {
        const char *templateFile;
        const char *typeIcon; // the icon its type names first
        const char *application;
        HostileIconTheme::Kind kind;
    };
    const Case cases[] = {
        {"notlar.txt", "text-plain", "tessaran-boru", HostileIconTheme::Kind::pipe},
        {"tablo.csv", "text-csv", "tessaran-iri", HostileIconTheme::Kind::oversized},
        {"kayit.log", "text-x-log", "tessaran-aygit", HostileIconTheme::Kind::device},
    };
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    for (const Case &c : cases) {
        theme.place(QString::fromLatin1(c.typeIcon), c.kind);
        theme.place(QString::fromLatin1(c.application), c.kind);
        writeFile(templates + QLatin1Char('/') + QString::fromLatin1(c.templateFile), "a,b\n");
    }
    store->updateConfig([&cases](ContextMenuConfig &config) {
        for (const Case &c : cases)
            config.pinnedApps.append(PinnedApp{QStringLiteral("/usr/share/applications/%1.desktop").arg(QLatin1String(c.application)),
                                               QString::fromLatin1(c.application)});
    });

    ContextMenuContent &content = showPage();
    content.grab();
    EXPECT_EQ(theme.readersFound(), 0);

    const auto middle = [](const QLabel *label) {
        const QImage picture = label ? label->pixmap().toImage() : QImage();
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    QHash<QString, QColor> templateIcons; // by the file name its row shows
    for (QLabel *icon : content.templatesPanel()->findChildren<QLabel *>(QStringLiteral("templateIcon")))
        for (KitLabel *text : icon->parentWidget()->findChildren<KitLabel *>())
            templateIcons.insert(text->text(), middle(icon));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templateFile);
        EXPECT_EQ(templateIcons.value(QString::fromLatin1(c.templateFile)), QColor(Qt::green));
        const QWidget *row = content.findChild<QWidget *>(
            QStringLiteral("contextmenu.pinned./usr/share/applications/%1.desktop").arg(QLatin1String(c.application)));
        ASSERT_TRUE(row);
        const QLabel *icon = nullptr;
        for (const QLabel *label : row->findChildren<QLabel *>())
            if (!qobject_cast<const KitLabel *>(label))
                icon = label;
        EXPECT_EQ(middle(icon), QColor(Qt::blue));
    }
}

TEST_F(ContextMenuContentTest, TemplateRenameInPlaceAndTrashAfterConfirmation)
{
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    writeFile(templates + QStringLiteral("/fatura.docx"), "x");
    ContextMenuContent &content = showPage();
    TemplatesPanel *panel = content.templatesPanel();
    content.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(content.window()));
    auto *renameButton = panel->findChild<QPushButton *>(QStringLiteral("renameButton"));
    ASSERT_TRUE(renameButton);
    QTest::mouseClick(renameButton, Qt::LeftButton);
    ASSERT_TRUE(panel->renameField());
    EXPECT_EQ(panel->renameField()->text(), QStringLiteral("fatura"));
    // The field opens with the keys: the user types at once.
    ASSERT_TRUE(spinUntil([&] { return panel->renameField()->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Teklif"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(templates + QStringLiteral("/Teklif.docx")));
    EXPECT_FALSE(panel->renaming());

    dialogs.queueAlertAnswer(TemplatesPanel::DeleteAnswer::cancel);
    panel->confirmDelete(UserTemplate{QStringLiteral("Teklif.docx")});
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText,
              QStringLiteral("“Teklif.docx” şablonu Çöp Sepeti'ne taşınsın mı?"));
    EXPECT_EQ(dialogs.alerts().first().buttons,
              (QStringList{QStringLiteral("Çöp Sepeti'ne Taşı"), QStringLiteral("Vazgeç")}));
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(templates + QStringLiteral("/Teklif.docx")));
}

// What the page switches off, the Finder extension no longer offers.
TEST_F(ContextMenuContentTest, ItemSwitchedOffDisappearsFromTheExtensionsMenu)
{
    showPage();
    const QString finder =
        QStringLiteral(TESSARAN_BUILD_DIR
                       "/Tessaran.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder");
    const QString target = scratch() + QStringLiteral("/klasor");
    QDir().mkpath(target);
    auto menu = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        p.setProcessEnvironment(env);
        p.start(finder, {QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), target,
                         QStringLiteral("--print")});
        EXPECT_TRUE(p.waitForFinished(15000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    EXPECT_TRUE(menu().contains(QStringLiteral("Yolu Kopyala")));
    QTest::mouseClick(itemSwitch(QStringLiteral("copyPath")), Qt::LeftButton);
    QApplication::processEvents();
    const QString after = menu();
    EXPECT_FALSE(after.contains(QStringLiteral("Yolu Kopyala"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("Terminal'de Aç"))) << after.toStdString();
}

TEST_F(ContextMenuContentTest, ShowingDerivesAgainActivationOnlyRereads)
{
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    ContextMenuContent &content = showPage();
    const int afterFirstShow = workspace.lookups;
    EXPECT_GT(afterFirstShow, 0);
    content.hide();
    content.show();
    QApplication::processEvents();
    const int afterSecondShow = workspace.lookups;
    EXPECT_GT(afterSecondShow, afterFirstShow);

    writeFile(templates + QStringLiteral("/Yeni.txt"), "x");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QApplication::processEvents();
    EXPECT_EQ(workspace.lookups, afterSecondShow); // no derivation on activation
    EXPECT_EQ(store->templates().size(), 1);       // but the templates were read again
}

} // namespace
