#include "FakeWorkspace.h"
#include "QtPrint.h"
#include "TempHome.h"
#include "TestWait.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/FileManagerHiddenFiles.h"
#include "files/engine/FileWindowRegistry.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AppleScript.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/KeystrokePoster.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using Key = KeystrokePoster::Event;

class CommandExecutionTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        KeystrokePoster::reset();
        AppleScript::reset();
        store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                                   Defaults::standard());
        store->setAppHooks({[this](const QString &id) { return !modulesOff.contains(id); },
                            [this](const QString &page) { shownPages.append(page); }});
        folder = scratch() + QStringLiteral("/Hedef");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        store.reset();
        KeystrokePoster::reset();
        AppleScript::reset();
        TempHomeTest::TearDown();
    }

    QString configPath() const
    {
        return home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json");
    }
    ContextMenuConfig onDisk() const { return ContextMenuConfig::load(configPath()); }
    QStringList alertTexts() const
    {
        QStringList texts;
        for (const Dialogs::Alert &a : dialogs.alerts()) {
            EXPECT_EQ(a.messageText, QStringLiteral("Sağ Tık Menüsü"));
            texts.append(a.informativeText);
        }
        return texts;
    }
    QStringList entries(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    void setTrusted(bool trusted) { AccessibilityTrust::setTrusted(trusted); }

    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    std::unique_ptr<ContextMenuStore> store;
    QSet<QString> modulesOff;
    QStringList shownPages;
    QString folder;
};

// Time only moves when a test says so.
class TimedExecutionTest : public CommandExecutionTest
{
protected:
    void SetUp() override
    {
        CommandExecutionTest::SetUp();
        Dispatch::setMain(&scheduler);
    }
    Dispatch::ManualScheduler scheduler;
};

TEST_F(TimedExecutionTest, NewDocumentIsCreatedRevealedAndRenamedOnlyWhenAllowed)
{
    struct Case
    {
        const char *name;
        bool renameAfterCreate;
        bool trusted;
        std::optional<bool> finderActive; // nullopt: Finder not running
        bool expectReturn;
    };
    const std::vector<Case> cases = {
        {"all there", true, true, true, true},
        {"switch off", false, true, true, false},
        {"not trusted", true, false, true, false},
        {"Finder in the background", true, true, false, false},
        {"no Finder", true, true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeystrokePoster::reset();
        workspace.running.clear();
        workspace.revealed.clear();
        if (c.finderActive)
            workspace.runFinder(*c.finderActive, 77);
        setTrusted(c.trusted);
        store->updateConfig(
            [&c](ContextMenuConfig &config) { config.renameAfterCreate = c.renameAfterCreate; });

        const QString target = scratch() + QStringLiteral("/neu-") + QString::fromLatin1(c.name);
        QDir().mkpath(target);
        store->execute(ContextCommand::makeNew(QStringLiteral("txt"), target));
        ASSERT_EQ(entries(target), QStringList{QStringLiteral("Yeni Metin Belgesi.txt")});
        ASSERT_EQ(workspace.revealed.size(), 1);
        EXPECT_EQ(workspace.revealed.first(),
                  QStringList{target + QStringLiteral("/Yeni Metin Belgesi.txt")});

        scheduler.advance(0.44);
        EXPECT_TRUE(KeystrokePoster::posted().isEmpty());
        scheduler.advance(0.02);
        const QList<Key> expected =
            c.expectReturn ? QList<Key>{{77, 36, 0, true}, {77, 36, 0, false}} : QList<Key>{};
        EXPECT_EQ(KeystrokePoster::posted(), expected);
    }
    EXPECT_TRUE(dialogs.alerts().isEmpty());
}

TEST_F(CommandExecutionTest, SecondDocumentGetsAFreeName)
{
    store->execute(ContextCommand::makeNew(QStringLiteral("folder"), folder));
    store->execute(ContextCommand::makeNew(QStringLiteral("folder"), folder));
    store->execute(ContextCommand::makeNew(QStringLiteral("md"), folder));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("Yeni Klasör"), QStringLiteral("Yeni Klasör (2)"),
                                            QStringLiteral("Yeni Markdown Belgesi.md")}));
}

TEST_F(CommandExecutionTest, NewDocumentFailures)
{
    // Unknown type: nothing at all.
    store->execute(ContextCommand::makeNew(QStringLiteral("exe"), folder));
    EXPECT_TRUE(entries(folder).isEmpty());
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    EXPECT_FALSE(store->lastError());

    const QString missing = scratch() + QStringLiteral("/gibt-es-nicht");
    store->execute(ContextCommand::makeNew(QStringLiteral("txt"), missing));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Klasör bulunamadı: ") + missing});
    EXPECT_EQ(store->lastError(), QStringLiteral("Klasör bulunamadı: ") + missing);
    EXPECT_TRUE(workspace.revealed.isEmpty());
}

TEST_F(CommandExecutionTest, TemplatesAreCopiedAndNamesThatLeaveTheFolderRefused)
{
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    writeFile(templates + QStringLiteral("/Fatura.docx"), "vorlage");
    writeFile(home() + QStringLiteral("/Library/secret.txt"), "geheim");

    store->execute(ContextCommand::makeNew(QStringLiteral("template:Fatura.docx"), folder));
    store->execute(ContextCommand::makeNew(QStringLiteral("template:Fatura.docx"), folder));
    EXPECT_EQ(entries(folder),
              (QStringList{QStringLiteral("Fatura (2).docx"), QStringLiteral("Fatura.docx")}));
    EXPECT_EQ(workspace.revealed.size(), 2);

    dialogs.clear();
    for (const QString &name : {QStringLiteral("../../secret.txt"), QStringLiteral("../secret.txt"),
                                QStringLiteral(".."), QStringLiteral(""), QStringLiteral(".hidden")}) {
        store->execute(ContextCommand::makeNew(QStringLiteral("template:") + name, folder));
    }
    EXPECT_EQ(entries(folder).size(), 2);
    ASSERT_EQ(dialogs.alerts().size(), 5);
    for (const QString &text : alertTexts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Dosya yazılamadı: "))) << text.toStdString();

    dialogs.clear();
    store->execute(ContextCommand::makeNew(QStringLiteral("template:Yok.txt"), folder));
    ASSERT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(alertTexts().first().startsWith(QStringLiteral("Dosya yazılamadı: ")));
}

// A template of the desktop's own templates folder is copied from there; a name that leaves it
// is refused as for ours, and with no such folder nothing is made and the user is told.
TEST_F(CommandExecutionTest, TheDesktopsTemplatesAreCopiedFromItsFolder)
{
    writeFile(home() + QStringLiteral("/Şablonlar/Dilekçe.odt"), "dilekçe");
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"$HOME/Şablonlar\"\n");
    store->execute(ContextCommand::makeNew(QStringLiteral("desktop-template:Dilekçe.odt"), folder));
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("Dilekçe.odt")});
    QFile copy(folder + QStringLiteral("/Dilekçe.odt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("dilekçe"));

    dialogs.clear();
    store->execute(ContextCommand::makeNew(QStringLiteral("desktop-template:../.config/user-dirs.dirs"), folder));
    EXPECT_EQ(entries(folder).size(), 1);
    ASSERT_EQ(alertTexts().size(), 1);

    dialogs.clear();
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    store->execute(ContextCommand::makeNew(QStringLiteral("desktop-template:Dilekçe.odt"), folder));
    EXPECT_EQ(entries(folder).size(), 1);
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Masaüstünün şablon klasörü bulunamadı.")});
}

TEST_F(CommandExecutionTest, BlankDocumentScriptText)
{
    EXPECT_EQ(ContextMenuStore::blankDocumentScript(QStringLiteral("com.apple.iWork.Pages"),
                                                    QStringLiteral("/Users/a\"b\\c/Boş.pages")),
              QStringLiteral("tell application id \"com.apple.iWork.Pages\"\n"
                             "    set d to make new document\n"
                             "    save d in POSIX file \"/Users/a\\\"b\\\\c/Boş.pages\"\n"
                             "    close d saving no\n"
                             "end tell"));
    EXPECT_EQ(store->blankDocumentPath(QStringLiteral("pages")),
              home() + QStringLiteral("/.cache/tessaran/iWork/Boş.pages"));
}

// The iWork path crosses threads: it runs on the real main loop.
class BlankDocumentTest : public CommandExecutionTest
{
protected:
    template <typename Pred> bool spinUntil(Pred done) { return TestWait::until(done); }
};

TEST_F(BlankDocumentTest, FirstRequestMakesTheBlankDocumentOnceAndCopiesIt)
{
    const QString blank = store->blankDocumentPath(QStringLiteral("pages"));
    AppleScript::setRunner([blank](const QString &) {
        // What Pages does: save an empty document at the asked path.
        QFile f(blank);
        f.open(QIODevice::WriteOnly);
        f.write("PK-blank-pages");
        return AppleScript::Result{};
    });
    store->execute(ContextCommand::makeNew(QStringLiteral("pages"), folder));
    EXPECT_TRUE(entries(folder).isEmpty()); // the script is still on its way
    ASSERT_TRUE(spinUntil([&] { return !workspace.revealed.isEmpty(); }));
    EXPECT_EQ(AppleScript::ranScripts().size(), 1);
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("Yeni Pages Belgesi.pages")});
    QFile copy(folder + QStringLiteral("/Yeni Pages Belgesi.pages"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("PK-blank-pages"));

    // The cached blank serves every later request, without a script.
    store->execute(ContextCommand::makeNew(QStringLiteral("pages"), folder));
    EXPECT_EQ(AppleScript::ranScripts().size(), 1);
    EXPECT_EQ(entries(folder).size(), 2);
    EXPECT_TRUE(dialogs.alerts().isEmpty());
}

TEST_F(BlankDocumentTest, ScriptErrorOrNoFileIsReported)
{
    const QString expected =
        QStringLiteral("Keynote Sunusu oluşturulamadı. Uygulamada boş bir belge kaydedip Sağ Tık "
                       "Menüsü sayfasından şablon olarak ekleyebilirsin.");
    // No runner: this machine has no AppleScript, the honest answer is an error.
    store->execute(ContextCommand::makeNew(QStringLiteral("key"), folder));
    ASSERT_TRUE(spinUntil([&] { return !dialogs.alerts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{expected});

    // A script that claims success but leaves no file.
    dialogs.clear();
    AppleScript::setRunner([](const QString &) { return AppleScript::Result{}; });
    store->execute(ContextCommand::makeNew(QStringLiteral("key"), folder));
    ASSERT_TRUE(spinUntil([&] { return !dialogs.alerts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{expected});
    EXPECT_TRUE(entries(folder).isEmpty());
    EXPECT_TRUE(workspace.revealed.isEmpty());
}

TEST_F(TimedExecutionTest, OpenWithTerminalAndEditor)
{
    const QStringList items{QStringLiteral("/a/b.txt"), QStringLiteral("/a/c d.txt")};
    const QString textEdit = root() + QStringLiteral("/Applications/TextEdit.app");
    store->execute(ContextCommand::openWith(textEdit, items));
    store->execute(ContextCommand::openWith(textEdit, {}));
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{items, textEdit}, {{}, textEdit}}));

    // Terminal: the configured bundle; when it is gone, the user's terminal ($TERMINAL) started
    // in the folder, never another system's terminal.
    workspace.opened.clear();
    const QString project = home() + QStringLiteral("/projekt");
    QDir().mkpath(project);
    const QString started = scratch() + QStringLiteral("/terminal-started");
    const QByteArray oldTerminal = qgetenv("TERMINAL");
    qputenv("TERMINAL", QFile::encodeName(writeScript(scratch() + QStringLiteral("/bin/term"),
                                                      "pwd > '" + QFile::encodeName(started) + "'\n")));
    store->updateConfig(
        [](ContextMenuConfig &c) { c.terminalBundleID = QStringLiteral("com.googlecode.iterm2"); });
    workspace.installed.insert(QStringLiteral("com.apple.Terminal"),
                               QStringLiteral("/System/Applications/Utilities/Terminal.app"));
    store->execute(ContextCommand::terminal(project));
    EXPECT_TRUE(TestWait::until([&] { return QFileInfo(started).size() > 0; }));
    QFile cwd(started);
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(cwd.readAll()).trimmed(), project);
    EXPECT_TRUE(workspace.opened.isEmpty());
    workspace.installed.insert(QStringLiteral("com.googlecode.iterm2"),
                               QStringLiteral("/Applications/iTerm.app"));
    store->execute(ContextCommand::terminal(project));
    qputenv("TERMINAL", oldTerminal);
    EXPECT_EQ(workspace.opened,
              (QList<FakeWorkspace::Opened>{{{project}, QStringLiteral("/Applications/iTerm.app")}}));

    // Editor: only with a known path.
    workspace.opened.clear();
    store->execute(ContextCommand::vscode(items));
    EXPECT_TRUE(workspace.opened.isEmpty());
    const QString editor = root() + QStringLiteral("/Applications/Visual Studio Code.app");
    store->updateConfig([&editor](ContextMenuConfig &c) { c.vscodePath = editor; });
    store->execute(ContextCommand::vscode(items));
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{items, editor}}));

    // A failed open is reported on the main queue.
    workspace.openError = QStringLiteral("Uygulama bulunamadı: /Applications/Gone.app");
    store->execute(ContextCommand::openWith(root() + QStringLiteral("/Applications/Gone.app"), items));
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    scheduler.runPending();
    EXPECT_EQ(alertTexts(),
              QStringList{QStringLiteral("Açılamadı: Uygulama bulunamadı: /Applications/Gone.app")});
}

// The installed applications are offered, not a file panel in a folder of bundles.
TEST_F(CommandExecutionTest, OpenWithoutAnApplicationAsksForOne)
{
    const QStringList items{QStringLiteral("/a/b.txt")};
    const QString viewer = XdgDirs::current().dataHome + QStringLiteral("/applications/viewer.desktop");
    dialogs.queueApplicationAnswer(std::nullopt); // cancelled
    dialogs.queueApplicationAnswer(QStringList{viewer});
    store->execute(ContextCommand::openWith(std::nullopt, items));
    EXPECT_TRUE(workspace.opened.isEmpty());
    store->execute(ContextCommand::openWith(std::nullopt, items));
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{items, viewer}}));
    EXPECT_TRUE(dialogs.panels().isEmpty());
    ASSERT_EQ(dialogs.applicationPanels().size(), 2);
    const Dialogs::ApplicationPanel &panel = dialogs.applicationPanels().first();
    EXPECT_EQ(panel.title, QStringLiteral("Birlikte aç"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Aç"));
    EXPECT_FALSE(panel.allowsMultipleSelection);
}

// A desktop entry named by its ID or by a file among the installed applications opens; a file
// anywhere else is never run.
TEST_F(CommandExecutionTest, OpenWithADesktopEntry)
{
    const QStringList items{QStringLiteral("/a/b.txt")};
    const QString installed = XdgDirs::current().dataDirs.first() + QStringLiteral("/applications/gedit.desktop");
    store->execute(ContextCommand::openWith(installed, items));
    store->execute(ContextCommand::openWith(QStringLiteral("gedit.desktop"), items));
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{items, installed},
                                                              {items, QStringLiteral("gedit.desktop")}}));
    const QString placed = scratch() + QStringLiteral("/Downloads/run-me.desktop");
    const QString escaping = XdgDirs::current().dataHome + QStringLiteral("/applications/../../run-me.desktop");
    store->execute(ContextCommand::openWith(placed, items));
    store->execute(ContextCommand::openWith(escaping, items));
    EXPECT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(alertTexts(), (QStringList{QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + placed,
                                         QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + escaping}));
}

// A bundle runs only from straight inside one of the application folders, whatever names it:
// a pinned application, or the editor's path in the configuration.
TEST_F(CommandExecutionTest, OpenWithABundleOnlyFromTheApplicationFolders)
{
    const QStringList items{QStringLiteral("/a/b.txt")};
    const QString installed = root() + QStringLiteral("/Applications/Viewer.app");
    const QString utility = home() + QStringLiteral("/Applications/Tool.app");
    store->execute(ContextCommand::openWith(installed, items));
    store->execute(ContextCommand::openWith(utility, items));
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{items, installed}, {items, utility}}));

    const QStringList refused{scratch() + QStringLiteral("/Downloads/Viewer.app"),
                              root() + QStringLiteral("/Applications/../tmp/Viewer.app"),
                              root() + QStringLiteral("/Applications/Sub/Viewer.app"),
                              QStringLiteral("Viewer.app"), scratch() + QStringLiteral("/Downloads/run-me")};
    QStringList expected;
    for (const QString &app : refused) {
        store->execute(ContextCommand::openWith(app, items));
        expected.append(QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + app);
    }
    const QString editor = scratch() + QStringLiteral("/Downloads/Code.app");
    store->updateConfig([&editor](ContextMenuConfig &c) { c.vscodePath = editor; });
    store->execute(ContextCommand::vscode(items));
    expected.append(QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + editor);
    EXPECT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(alertTexts(), expected);
}

TEST_F(CommandExecutionTest, CopyPathAndCut)
{
    store->execute(ContextCommand::copyPath({QStringLiteral("/a/b c"), QStringLiteral("/d/ı.txt")}));
    EXPECT_EQ(Pasteboard::general().string(), QStringLiteral("/a/b c\n/d/ı.txt"));
    store->execute(ContextCommand::copyPath({}));
    EXPECT_EQ(Pasteboard::general().string(), QString());

    const QStringList cut{QStringLiteral("/x/./y"), QStringLiteral("/z")};
    store->execute(ContextCommand::cut(cut));
    EXPECT_EQ(store->config().cutPaths, cut);
    EXPECT_EQ(onDisk().cutPaths, cut); // as they came, for the extension to read
}

TEST_F(CommandExecutionTest, PasteMovesWithoutReplacingAndKeepsExactlyTheFailedItems)
{
    const QString a = scratch() + QStringLiteral("/a");
    const QString b = scratch() + QStringLiteral("/b");
    writeFile(a + QStringLiteral("/bericht.txt"), "von a");
    writeFile(a + QStringLiteral("/notiz.md"), "notiz");
    writeFile(folder + QStringLiteral("/notiz.md"), "schon da");
    // b/bericht.txt does not exist: its move fails, a/bericht.txt (same name) moves.
    const QStringList cut{a + QStringLiteral("/bericht.txt"), b + QStringLiteral("/bericht.txt"),
                          a + QStringLiteral("/notiz.md")};
    store->execute(ContextCommand::cut(cut));
    store->execute(ContextCommand::paste(folder));

    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("bericht.txt"), QStringLiteral("notiz (2).md"),
                                            QStringLiteral("notiz.md")}));
    QFile kept(folder + QStringLiteral("/notiz.md"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("schon da"));
    EXPECT_TRUE(entries(a).isEmpty());
    EXPECT_EQ(store->config().cutPaths, QStringList{b + QStringLiteral("/bericht.txt")});
    EXPECT_EQ(onDisk().cutPaths, QStringList{b + QStringLiteral("/bericht.txt")});
    EXPECT_EQ(workspace.revealed, (QList<QStringList>{{folder + QStringLiteral("/bericht.txt"),
                                                       folder + QStringLiteral("/notiz (2).md")}}));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Taşınamadı: bericht.txt")});
}

TEST_F(CommandExecutionTest, PasteEdgeCases)
{
    const QString src = scratch() + QStringLiteral("/quelle");
    writeFile(src + QStringLiteral("/eins.txt"), "1");
    writeFile(src + QStringLiteral("/zwei.txt"), "2");
    const QStringList cut{src + QStringLiteral("/eins.txt"), src + QStringLiteral("/zwei.txt")};

    // Empty cut list: nothing.
    store->execute(ContextCommand::paste(folder));
    EXPECT_TRUE(workspace.revealed.isEmpty());
    EXPECT_TRUE(dialogs.alerts().isEmpty());

    // Into the folder they are in: nothing moves, the list empties, no message.
    store->execute(ContextCommand::cut(cut));
    store->execute(ContextCommand::paste(src));
    EXPECT_EQ(entries(src).size(), 2);
    EXPECT_TRUE(store->config().cutPaths.isEmpty());
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    EXPECT_TRUE(workspace.revealed.isEmpty());

    // Into a folder that no longer exists: every move fails, every name is reported, the list stays.
    store->execute(ContextCommand::cut(cut));
    store->execute(ContextCommand::paste(scratch() + QStringLiteral("/weg")));
    EXPECT_EQ(store->config().cutPaths, cut);
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Taşınamadı: eins.txt, zwei.txt")});
    EXPECT_EQ(entries(src).size(), 2);

    // A folder into itself is left out.
    const QString parent = scratch() + QStringLiteral("/eltern");
    QDir().mkpath(parent + QStringLiteral("/kind"));
    store->execute(ContextCommand::cut({parent}));
    store->execute(ContextCommand::paste(parent + QStringLiteral("/kind")));
    EXPECT_TRUE(QDir(parent + QStringLiteral("/kind")).exists());
    EXPECT_TRUE(store->config().cutPaths.isEmpty());
}

// The menu's toggle switches the setting of the file managers found (Thunar and PCManFM-Qt here),
// never Finder's preference or a keystroke, and records what was asked.
TEST_F(TimedExecutionTest, HiddenFilesSwitchTheFileManagersOwnSetting)
{
    writeScript(programs() + QStringLiteral("/thunar"), "exit 0\n");
    writeScript(programs() + QStringLiteral("/pcmanfm-qt"), "exit 0\n");
    workspace.runFinder(true, 55);
    setTrusted(true);
    const QString thunar = home() + QStringLiteral("/.config/xfce4/xfconf/xfce-perchannel-xml/thunar.xml");
    const QString pcmanfm = home() + QStringLiteral("/.config/pcmanfm-qt/default/settings.conf");

    store->execute(ContextCommand::setHidden(true));
    EXPECT_TRUE(store->config().hiddenShown); // recorded at once, the files switched behind
    store->waitForActions();
    scheduler.runPending();
    EXPECT_EQ(FileManagerHiddenFiles::xfconfBool(FileSystem::readAll(thunar).value_or(QByteArray()),
                                                 QStringLiteral("/last-show-hidden")),
              std::optional<bool>(true));
    EXPECT_EQ(FileManagerHiddenFiles::iniBool(FileSystem::readAll(pcmanfm).value_or(QByteArray()),
                                              QStringLiteral("FolderView"), QStringLiteral("ShowHidden")),
              std::optional<bool>(true));
    EXPECT_TRUE(store->config().hiddenShown);
    EXPECT_TRUE(onDisk().hiddenShown);
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    // Nothing of the other system's.
    EXPECT_TRUE(KeystrokePoster::posted().isEmpty());
    EXPECT_TRUE(workspace.terminated.isEmpty());
    scheduler.advance(1.0);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/Library/Preferences/com.apple.finder.plist")));

    // A channel file Thunar could not read either is left alone and said so; PCManFM-Qt switches.
    const QByteArray broken = "<channel name=\"thunar\"><property";
    writeFile(thunar, broken);
    store->execute(ContextCommand::setHidden(false));
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    store->waitForActions();
    scheduler.runPending();
    EXPECT_EQ(FileSystem::readAll(thunar), broken);
    EXPECT_EQ(FileManagerHiddenFiles::iniBool(FileSystem::readAll(pcmanfm).value_or(QByteArray()),
                                              QStringLiteral("FolderView"), QStringLiteral("ShowHidden")),
              std::optional<bool>(false));
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_TRUE(dialogs.alerts().first().informativeText.startsWith(QStringLiteral("Thunar gizli dosya ayarı")));
    EXPECT_FALSE(onDisk().hiddenShown);
}

// A settings tool that takes its time holds no window: the switch returns at once and the tool
// answers on a worker (here it answers only once the test has seen the switch return, which a
// switch on the main thread would have waited out into its time-out and an alert).
TEST_F(TimedExecutionTest, HiddenFilesSwitchDoesNotWaitForTheSettingsTool)
{
    writeScript(programs() + QStringLiteral("/nemo"), "exit 0\n");
    const QString schemas = scratch() + QStringLiteral("/schemas");
    writeFile(schemas + QStringLiteral("/org.nemo.preferences.gschema.xml"),
              "<schemalist><schema id=\"org.nemo.preferences\" path=\"/org/nemo/preferences/\"><key "
              "name=\"show-hidden-files\" type=\"b\"><default>false</default></key></schema></schemalist>\n");
    QProcess compile;
    compile.start(TestSupport::hostProgram(QStringLiteral("glib-compile-schemas")), {schemas});
    ASSERT_TRUE(compile.waitForFinished(30000));
    ASSERT_EQ(compile.exitCode(), 0);
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    const QString release = scratch() + QStringLiteral("/release");
    const QString set = scratch() + QStringLiteral("/set");
    const QString tool = writeScript(
        scratch() + QStringLiteral("/slow/gsettings"),
        "while [ ! -e '" + QFile::encodeName(release) + "' ]; do sleep 0.02; done\n"
        "[ \"$1\" = set ] && echo \"$4\" > '" + QFile::encodeName(set) + "'\n"
        "[ \"$1\" = get ] && echo true\nexit 0\n");
    ToolPaths::set(QStringLiteral("gsettings"), tool);

    store->execute(ContextCommand::setHidden(true));
    writeFile(release, "");
    EXPECT_TRUE(store->config().hiddenShown);
    store->waitForActions();
    scheduler.runPending();
    EXPECT_EQ(FileSystem::readAll(set), std::optional<QByteArray>("true\n")); // the tool was asked, and answered
    EXPECT_TRUE(dialogs.alerts().isEmpty()) << (dialogs.alerts().isEmpty() ? std::string()
                                                : dialogs.alerts().first().informativeText.toStdString());
    qunsetenv("GSETTINGS_SCHEMA_DIR");
}

TEST_F(CommandExecutionTest, SettingsAndFileManager)
{
    store->execute(ContextCommand::settings());
    EXPECT_EQ(shownPages, QStringList{QStringLiteral("contextmenu")});

    // The file manager opens a window on the target through the installed registry.
    struct RecordingRegistry : FileWindowRegistry
    {
        QStringList opened;
        void openNew() override { opened.append(QStringLiteral("new")); }
        void open(const QString &folder, const QStringList &selection) override
        {
            opened.append(folder + QLatin1Char('|') + selection.join(QLatin1Char(',')));
        }
        void closeAll() override {}
        bool hasWindows() const override { return !opened.isEmpty(); }
        int count() const override { return int(opened.size()); }
    } registry;
    store->setAppHooks({[this](const QString &id) { return !modulesOff.contains(id); },
                        [this](const QString &page) { shownPages.append(page); }, &registry});

    shownPages.clear();
    const QString dir = scratch() + QStringLiteral("/ordner");
    QDir().mkpath(dir);
    writeFile(dir + QStringLiteral("/a.txt"), "a");
    store->execute(ContextCommand::openInFiles({dir}));
    store->execute(ContextCommand::openInFiles({dir + QStringLiteral("/a.txt")}));
    EXPECT_EQ(registry.opened, (QStringList{dir + QLatin1Char('|'), dir + QLatin1Char('|') + dir + QStringLiteral("/a.txt")}));
    EXPECT_TRUE(shownPages.isEmpty());

    registry.opened.clear();
    modulesOff.insert(QStringLiteral("files"));
    store->execute(ContextCommand::openInFiles({dir}));
    store->execute(ContextCommand::settings()); // not tied to the file manager
    EXPECT_TRUE(registry.opened.isEmpty());
    EXPECT_EQ(shownPages, QStringList{QStringLiteral("contextmenu")});
}

TEST_F(CommandExecutionTest, FileManagerTarget)
{
    const QString a = scratch() + QStringLiteral("/a");
    const QString b = scratch() + QStringLiteral("/b");
    writeFile(a + QStringLiteral("/eins.txt"), "1");
    writeFile(a + QStringLiteral("/zwei.txt"), "2");
    writeFile(b + QStringLiteral("/drei.txt"), "3");
    QDir().mkpath(a + QStringLiteral("/Werkzeug.app/Contents"));
    using T = ContextMenuStore::FilesTarget;
    struct Case
    {
        const char *name;
        QStringList paths;
        std::optional<T> expected;
    };
    const std::vector<Case> cases = {
        {"one folder", {a + QStringLiteral("/")}, T{a, {}}},
        {"one folder named like a package", {a + QStringLiteral("/Werkzeug.app")}, T{a + QStringLiteral("/Werkzeug.app"), {}}},
        {"one file", {a + QStringLiteral("/eins.txt")}, T{a, {a + QStringLiteral("/eins.txt")}}},
        {"two folders",
         {a + QStringLiteral("/eins.txt"), b + QStringLiteral("/drei.txt"),
          a + QStringLiteral("/./zwei.txt")},
         T{a, {a + QStringLiteral("/eins.txt"), a + QStringLiteral("/zwei.txt")}}},
        {"parent gone", {scratch() + QStringLiteral("/weg/x.txt")}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store->filesTarget(c.paths), c.expected) << c.name;
}

} // namespace
