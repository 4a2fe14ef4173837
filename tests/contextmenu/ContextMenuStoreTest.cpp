#include "contextmenu/ContextMenuStore.h"

#include "DamagedFiles.h"
#include "FakeWorkspace.h"
#include "QtPrint.h"
#include "ScopedLaunchArgs.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace {

class ContextMenuStoreTest : public TempHomeTest
{
protected:
    QString configPath() const
    {
        return home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json");
    }
    ContextMenuConfig onDisk() const { return ContextMenuConfig::load(configPath()); }
    void removeConfig() const { QFile::remove(configPath()); }
    void writeConfig(const ContextMenuConfig &config) { writeFile(configPath(), config.encoded()); }
    // Thunar's own hidden-files property, as xfconfd keeps it while it is not running.
    void setThunarHidden(const QByteArray &typeAndValue)
    {
        writeScript(programs() + QStringLiteral("/thunar"), "exit 0\n");
        writeFile(home() + QStringLiteral("/.config/xfce4/xfconf/xfce-perchannel-xml/thunar.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel name=\"thunar\" version=\"1.0\">\n"
                  "  <property name=\"last-show-hidden\" " + typeAndValue + "/>\n</channel>\n");
    }
    static QStringList ids(const QList<MenuNewEntry> &entries)
    {
        QStringList out;
        for (const MenuNewEntry &e : entries)
            out.append(e.id + (e.separatorBefore ? QStringLiteral("|") : QString()));
        return out;
    }
    static const DetectedType &detectedType(const ContextMenuStore &store, const QString &id)
    {
        for (const DetectedType &d : store.detected())
            if (d.type.id == id)
                return d;
        static DetectedType none;
        ADD_FAILURE() << "no type " << id.toStdString();
        return none;
    }

    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
};

TEST_F(ContextMenuStoreTest, ADocumentThatCannotBeReadIsSetAsideNotReplaced)
{
    ContextMenuConfig mine;
    mine.cutPaths = {QStringLiteral("/tmp/kesilen")};
    mine.enabled = false;
    const QByteArray good = mine.encoded();
    using DamagedFiles::Kind;
    const DamagedFiles::Case cases[] = {
        {"truncated", Kind::bytes, good.left(good.size() - 7)},
        {"garbage", Kind::bytes, QByteArray("\0\0\xff garbage")},
        {"the wrong type", Kind::bytes, QByteArray("[1, 2, 3]")},
        {"mode 000", Kind::unreadable, good},
        {"a FIFO", Kind::fifo, {}},
        {"a link to /dev/zero", Kind::zeroLink, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!DamagedFiles::applies(c))
            continue;
        QDir(QFileInfo(configPath()).absolutePath()).removeRecursively();
        ASSERT_TRUE(DamagedFiles::make(c, configPath()));
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        EXPECT_TRUE(store.config().cutPaths.isEmpty());
        store.setMenuEnabled(false);
        store.setMenuEnabled(true);
        const QStringList aside = DamagedFiles::setAside(configPath());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(DamagedFiles::keptAsMade(c, QFileInfo(configPath()).absolutePath() + QLatin1Char('/') +
                                                    aside.first()));
        EXPECT_TRUE(ContextMenuConfig::decode(*FileSystem::readAll(configPath())));
    }
}

TEST_F(ContextMenuStoreTest, FirstLaunchWritesTheDerivedDocument)
{
    ASSERT_FALSE(QFile::exists(configPath()));
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_TRUE(QFile::exists(configPath()));
    const ContextMenuConfig saved = onDisk();
    EXPECT_EQ(saved, store.config());
    // Nothing installed: only the basic types, which need no application.
    EXPECT_EQ(ids(saved.newEntries),
              (QStringList{QStringLiteral("folder"), QStringLiteral("txt"), QStringLiteral("md"),
                           QStringLiteral("rtf"), QStringLiteral("html")}));
    EXPECT_EQ(saved.newEntries.first().ext, QStringLiteral("folder"));
    EXPECT_EQ(store.extensionState(), FinderExtensionState::unknown);
    EXPECT_FALSE(store.lastError());
}

TEST_F(ContextMenuStoreTest, OnlyRealChangesTouchTheFile)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    removeConfig();

    store.setMenuEnabled(true); // already on
    store.setFilesAvailable(true);
    store.refreshDetection(); // finds nothing new
    store.setItem(ContextMenuItemKind::vscode, true);
    store.setConfig(store.config());
    EXPECT_FALSE(QFile::exists(configPath()));

    store.setMenuEnabled(false);
    ASSERT_TRUE(QFile::exists(configPath()));
    EXPECT_FALSE(onDisk().enabled);
    removeConfig();
    store.setMenuEnabled(false);
    EXPECT_FALSE(QFile::exists(configPath()));

    store.setItem(ContextMenuItemKind::vscode, false);
    EXPECT_FALSE(onDisk().isEnabled(ContextMenuItemKind::vscode));
    store.setFilesAvailable(false);
    EXPECT_FALSE(onDisk().filesAvailable);
}

TEST_F(ContextMenuStoreTest, ItemSwitchOfAKindNotInTheListChangesNothing)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ContextMenuConfig without = store.config();
    without.items.removeIf([](const ContextMenuEntry &e) { return e.kind == ContextMenuItemKind::terminal; });
    store.setConfig(without);
    removeConfig();
    store.setItem(ContextMenuItemKind::terminal, false);
    EXPECT_EQ(store.config(), without);
    EXPECT_FALSE(QFile::exists(configPath()));
}

TEST_F(ContextMenuStoreTest, DerivationFollowsTheMachine)
{
    ContextMenuConfig old;
    old.terminalBundleID = QStringLiteral("com.googlecode.iterm2");
    old.terminalName = QStringLiteral("iTerm");
    old.vscodePath = QStringLiteral("/Applications/Visual Studio Code.app");
    old.hiddenShown = true;
    writeConfig(old);
    // The editor only exists in the Trash, iTerm is gone, Ghostty is there.
    workspace.installed.insert(QStringLiteral("com.microsoft.VSCode"),
                               home() + QStringLiteral("/.Trash/Visual Studio Code.app"));
    workspace.installed.insert(QStringLiteral("com.mitchellh.ghostty"),
                               QStringLiteral("/Applications/Ghostty.app"));
    workspace.installed.insert(QStringLiteral("com.apple.Terminal"),
                               QStringLiteral("/System/Applications/Utilities/Terminal.app"));
    setThunarHidden("type=\"string\" value=\"false\""); // not a boolean: ignored

    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("com.apple.Terminal"));
    EXPECT_EQ(store.config().terminalName, QStringLiteral("Terminal"));
    EXPECT_EQ(store.config().vscodePath, std::nullopt);
    EXPECT_TRUE(store.config().hiddenShown);
    EXPECT_EQ(onDisk(), store.config());
    ASSERT_EQ(store.terminals().size(), 2);
    EXPECT_EQ(store.terminals().at(0).bundleID, QStringLiteral("com.apple.Terminal"));
    EXPECT_EQ(store.terminals().at(1).bundleID, QStringLiteral("com.mitchellh.ghostty"));

    // The editor is installed properly and Thunar's setting is a boolean.
    workspace.installed.insert(QStringLiteral("com.microsoft.VSCode"),
                               QStringLiteral("/Applications/Visual Studio Code.app"));
    setThunarHidden("type=\"bool\" value=\"false\"");
    store.setTerminal(QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("Ghostty"));
    store.refreshDetection();
    EXPECT_EQ(store.config().vscodePath, QStringLiteral("/Applications/Visual Studio Code.app"));
    EXPECT_FALSE(store.config().hiddenShown);
    EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("com.mitchellh.ghostty")); // installed: kept
    EXPECT_EQ(onDisk(), store.config());
    // The code types now have an editor: a new group, after a separator.
    EXPECT_TRUE(ids(store.config().newEntries).contains(QStringLiteral("code.py|")));
}

// A windowed start reads the installed applications once its first window is on the screen: the
// document on disk stays as it was until then, and the page hears of the result.
TEST_F(ContextMenuStoreTest, TheApplicationsAreReadOnceTheFirstWindowIsShown)
{
    ContextMenuConfig old;
    old.terminalBundleID = QStringLiteral("com.googlecode.iterm2");
    old.terminalName = QStringLiteral("iTerm");
    writeConfig(old);
    workspace.installed.insert(QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("/Applications/Ghostty.app"));

    Dispatch::holdUntilFirstWindow();
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    int changes = 0;
    QObject::connect(&store, &ContextMenuConfigStore::changed, [&] { ++changes; });
    EXPECT_TRUE(store.terminals().isEmpty());
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("com.googlecode.iterm2"));

    Dispatch::firstWindowShown();
    ASSERT_EQ(store.terminals().size(), 1);
    EXPECT_EQ(store.terminals().at(0).bundleID, QStringLiteral("com.mitchellh.ghostty"));
    EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("com.mitchellh.ghostty"));
    EXPECT_EQ(onDisk(), store.config());
    EXPECT_GT(changes, 0);
}

// At start the file managers' hidden-files setting (a child process, for some) is not waited
// for: it is taken when it comes, unless the document changed meanwhile.
TEST_F(ContextMenuStoreTest, TheHiddenFilesSettingAtStartIsTakenWhenItComes)
{
    setThunarHidden("type=\"bool\" value=\"true\"");
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        EXPECT_TRUE(TestWait::until([&store] { return store.config().hiddenShown; }));
        EXPECT_TRUE(onDisk().hiddenShown);
    }
    // The user's switch made before the answer came is newer: the answer is dropped.
    setThunarHidden("type=\"bool\" value=\"false\"");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    store.setMenuEnabled(false);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.config().hiddenShown);
    EXPECT_TRUE(onDisk().hiddenShown);
    // Asked again, it is awaited and taken.
    store.refreshDetection();
    EXPECT_FALSE(store.config().hiddenShown);
}

// A command-line registration ends the process as soon as it is done: it takes the setting as it
// is before registering, and leaves no read running into the process's end.
TEST_F(ContextMenuStoreTest, ACommandLineRunWaitsForTheHiddenFilesSetting)
{
    setThunarHidden("type=\"bool\" value=\"true\"");
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--contextmenu-register-print")});
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_TRUE(store.config().hiddenShown);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

// Some thirty applications are asked after at every start: the application folders are listed
// once for all of them.
TEST_F(ContextMenuStoreTest, DetectionListsTheApplicationFoldersOnce)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_GT(workspace.lookups, 10);
    EXPECT_EQ(workspace.folderListings, 1);
    store.refreshDetection();
    EXPECT_EQ(workspace.folderListings, 2);
}

// The applications are this desktop's: desktop entries in the application folders, the user's
// own under ~/.local among them.
TEST_F(ContextMenuStoreTest, DerivationFindsTheDesktopsApplications)
{
    const XdgDirs dirs = XdgDirs::current();
    const QString program = writeScript(scratch() + QStringLiteral("/bin/app"), "exit 0\n");
    const auto entry = [&](const QString &folder, const char *id, const char *name, const QByteArray &extra = {}) {
        return writeFile(folder + QStringLiteral("/applications/") + QString::fromLatin1(id),
                         QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" +
                             QFile::encodeName(program) + " %F\n" + extra);
    };
    const QString docx = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

    // Nothing yet: no editor, no office type, and the user's terminal stands in for a gone one.
    ContextMenuConfig old;
    old.terminalBundleID = QStringLiteral("com.googlecode.iterm2");
    writeConfig(old);
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        EXPECT_EQ(store.config().vscodePath, std::nullopt);
        EXPECT_FALSE(detectedType(store, QStringLiteral("docx")).available);
        EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("x-terminal-emulator"));
        EXPECT_EQ(store.config().terminalName, QStringLiteral("Terminal"));
    }

    // VS Code installed for this user only; a word processor that is none of the named editors
    // but opens Word documents; LibreOffice's spreadsheet; a terminal; an archive manager that
    // opens the office files' parent type (zip) only.
    const QString code = entry(dirs.dataHome, "code.desktop", "Visual Studio Code", "MimeType=text/plain;\n");
    entry(dirs.dataDirs.first(), "words.desktop", "Kelime",
          QByteArray("MimeType=") + docx.toLatin1() + ";\n");
    entry(dirs.dataDirs.first(), "libreoffice-calc.desktop", "LibreOffice Calc");
    entry(dirs.dataDirs.first(), "xterm.desktop", "XTerm", "Categories=System;TerminalEmulator;\n");
    entry(dirs.dataDirs.first(), "ark.desktop", "Arşiv", "MimeType=application/zip;\n");
    // An entry whose program is missing is not installed.
    writeFile(dirs.dataDirs.first() + QStringLiteral("/applications/onlyoffice-desktopeditors.desktop"),
              "[Desktop Entry]\nType=Application\nName=ONLYOFFICE\nExec=/nonexistent/onlyoffice %F\n");

    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_EQ(store.config().vscodePath, code);
    const DetectedType &word = detectedType(store, QStringLiteral("docx"));
    EXPECT_TRUE(word.available);
    EXPECT_EQ(word.app, QStringLiteral("Kelime"));
    EXPECT_EQ(detectedType(store, QStringLiteral("xlsx")).app, QStringLiteral("LibreOffice"));
    EXPECT_FALSE(detectedType(store, QStringLiteral("pptx")).available); // only the archive manager
    EXPECT_EQ(detectedType(store, QStringLiteral("code.py")).app, QStringLiteral("VS Code"));
    const QStringList entries = ids(store.config().newEntries);
    EXPECT_TRUE(entries.contains(QStringLiteral("docx|")));
    EXPECT_TRUE(entries.contains(QStringLiteral("xlsx")));
    EXPECT_FALSE(entries.contains(QStringLiteral("pptx")));
    EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("xterm.desktop"));
    EXPECT_EQ(store.config().terminalName, QStringLiteral("XTerm"));
    EXPECT_EQ(onDisk(), store.config());

    // Uninstalled: the path goes at the next derivation.
    QFile::remove(code);
    store.refreshDetection();
    EXPECT_EQ(store.config().vscodePath, std::nullopt);
}

// A code file opens in the desktop's text editor when nothing opens its own type: by its type's
// parent (a script is plain text), and, for an extension the MIME database does not know (.swift
// on many systems), because a new file of text reads as plain text. (Before: "Kurulu değil".)
TEST_F(ContextMenuStoreTest, CodeTypesOpenInTheTextEditor)
{
    const XdgDirs dirs = XdgDirs::current();
    const QString program = writeScript(scratch() + QStringLiteral("/bin/metin"), "exit 0\n");
    writeFile(dirs.dataDirs.first() + QStringLiteral("/applications/metin.desktop"),
              "[Desktop Entry]\nType=Application\nName=Metin Düzenleyici\nExec=" + QFile::encodeName(program) +
                  " %F\nMimeType=text/plain;\n");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    for (const char *id : {"code.swift", "code.py", "code.sh", "code.yaml"}) {
        const DetectedType &type = detectedType(store, QString::fromLatin1(id));
        EXPECT_TRUE(type.available) << id;
        EXPECT_EQ(type.app, QStringLiteral("Metin Düzenleyici")) << id;
    }
    EXPECT_TRUE(ids(store.config().newEntries).contains(QStringLiteral("code.swift")));
}

// The terminal chosen for the user is one he opens: not a terminal's server, nor an entry kept out
// of the menus. (Before: "Foot Server", first by name.)
TEST_F(ContextMenuStoreTest, TheDefaultTerminalIsOneTheUserOpens)
{
    const XdgDirs dirs = XdgDirs::current();
    const QString foot = writeScript(scratch() + QStringLiteral("/bin/foot"), "exit 0\n");
    const QString xterm = writeScript(scratch() + QStringLiteral("/bin/xterm"), "exit 0\n");
    const auto entry = [&](const char *id, const QByteArray &body) {
        writeFile(dirs.dataDirs.first() + QStringLiteral("/applications/") + QString::fromLatin1(id),
                  "[Desktop Entry]\nType=Application\nCategories=System;TerminalEmulator;\n" + body);
    };
    entry("foot-server.desktop", "Name=Foot Server\nExec=" + QFile::encodeName(foot) + " --server\n");
    entry("aaa-daemon.desktop", "Name=Aaa Uçbirim Hizmeti\nNoDisplay=true\nExec=" + QFile::encodeName(foot) + "\n");
    entry("xterm.desktop", "Name=XTerm\nExec=" + QFile::encodeName(xterm) + "\n");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_EQ(store.config().terminalBundleID, QStringLiteral("xterm.desktop"));
    EXPECT_EQ(store.config().terminalName, QStringLiteral("XTerm"));
    QStringList offered;
    for (const TerminalApp &t : store.terminals())
        offered << t.name;
    EXPECT_EQ(offered, QStringList{QStringLiteral("XTerm")});
}

// A Flatpak's editor counts though the session never added Flatpak's folders to XDG_DATA_DIRS
// (a session started without its login script).
TEST_F(ContextMenuStoreTest, AFlatpaksApplicationMakesItsTypesAvailable)
{
    XdgDirs::setOverride(std::nullopt);
    writeScript(programs() + QStringLiteral("/flatpak"), "exit 0\n");
    writeFile(root() + QStringLiteral("/var/lib/flatpak/exports/share/applications/org.example.Words.desktop"),
              "[Desktop Entry]\nType=Application\nName=Kelime\n"
              "Exec=flatpak run --branch=stable --command=words org.example.Words %F\n"
              "MimeType=application/vnd.openxmlformats-officedocument.wordprocessingml.document;\n");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    const DetectedType &word = detectedType(store, QStringLiteral("docx"));
    EXPECT_TRUE(word.available);
    EXPECT_EQ(word.app, QStringLiteral("Kelime"));
    EXPECT_TRUE(ids(store.config().newEntries).contains(QStringLiteral("docx|")));
}

TEST_F(ContextMenuStoreTest, NewSubmenuEntries)
{
    workspace.installed.insert(QStringLiteral("com.microsoft.VSCode"),
                               QStringLiteral("/Applications/Visual Studio Code.app"));
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    struct Case
    {
        const char *name;
        QStringList disabled;
        QStringList forced;
        QStringList expected; // "|" marks separatorBefore
    };
    const QStringList basic{QStringLiteral("folder"), QStringLiteral("txt"), QStringLiteral("md"),
                            QStringLiteral("rtf"), QStringLiteral("html")};
    QStringList code;
    for (const char *ext : {"py", "js", "ts", "swift", "json", "sh", "yaml", "css"})
        code.append(QStringLiteral("code.") + QString::fromLatin1(ext));
    auto with = [](QStringList list, int index, const QString &mark) {
        list[index] += mark;
        return list;
    };
    const std::vector<Case> cases = {
        {"groups apart", {}, {}, basic + with(code, 0, QStringLiteral("|"))},
        {"whole first group skipped", basic, {}, code},
        {"forced unavailable type",
         {},
         {QStringLiteral("docx")},
         basic + QStringList{QStringLiteral("docx|")} + with(code, 0, QStringLiteral("|"))},
        {"forced and disabled",
         {QStringLiteral("docx")},
         {QStringLiteral("docx")},
         basic + with(code, 0, QStringLiteral("|"))},
        {"skipped type keeps the group",
         {QStringLiteral("html"), QStringLiteral("code.py")},
         {},
         basic.mid(0, 4) + with(code.mid(1), 0, QStringLiteral("|"))},
    };
    for (const Case &c : cases) {
        ContextMenuConfig config = store.config();
        config.disabledNewTypes = c.disabled;
        config.forcedNewTypes = c.forced;
        EXPECT_EQ(ids(store.newEntries(config)), c.expected) << c.name;
    }
}

TEST_F(ContextMenuStoreTest, NewTypeSwitches)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    const DetectedType txt = detectedType(store, QStringLiteral("txt"));
    const DetectedType docx = detectedType(store, QStringLiteral("docx"));
    ASSERT_TRUE(txt.available);
    ASSERT_FALSE(docx.available);

    store.setNewType(txt, false);
    EXPECT_FALSE(store.isNewTypeEnabled(txt));
    EXPECT_EQ(onDisk().disabledNewTypes, QStringList{QStringLiteral("txt")});
    EXPECT_FALSE(ids(onDisk().newEntries).contains(QStringLiteral("txt")));
    store.setNewType(txt, true);
    EXPECT_TRUE(store.isNewTypeEnabled(txt));
    EXPECT_TRUE(onDisk().disabledNewTypes.isEmpty());

    // Listed twice by an older version: switching on leaves it listed exactly once.
    ContextMenuConfig twice = store.config();
    twice.forcedNewTypes = {QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("docx")};
    store.setConfig(twice);
    store.setNewType(docx, true);
    EXPECT_EQ(store.config().forcedNewTypes, (QStringList{QStringLiteral("xlsx"), QStringLiteral("docx")}));
    EXPECT_TRUE(store.isNewTypeEnabled(docx));
    EXPECT_TRUE(ids(onDisk().newEntries).contains(QStringLiteral("docx|")));
    store.setNewType(docx, false);
    EXPECT_EQ(store.config().forcedNewTypes, QStringList{QStringLiteral("xlsx")});
}

TEST_F(ContextMenuStoreTest, TerminalChoiceIsSaved)
{
    workspace.installed.insert(QStringLiteral("com.googlecode.iterm2"),
                               QStringLiteral("/Applications/iTerm.app"));
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    store.setTerminal(QStringLiteral("com.googlecode.iterm2"), QStringLiteral("iTerm"));
    EXPECT_EQ(onDisk().terminalBundleID, QStringLiteral("com.googlecode.iterm2"));
    EXPECT_EQ(onDisk().terminalName, QStringLiteral("iTerm"));
}

TEST_F(ContextMenuStoreTest, UnwritableSupportFolderIsReportedAndRetried)
{
    // A file where the support folder should be.
    writeFile(home() + QStringLiteral("/.local/share/tessaran"), "kein Ordner");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_TRUE(store.lastError());
    EXPECT_TRUE(store.lastError()->startsWith(QStringLiteral("Ayar dosyası yazılamadı: ")))
        << store.lastError()->toStdString();

    QFile::remove(home() + QStringLiteral("/.local/share/tessaran"));
    store.setMenuEnabled(false); // the next real change writes, the message stays
    EXPECT_FALSE(onDisk().enabled);
    EXPECT_TRUE(store.lastError());
}

TEST_F(ContextMenuStoreTest, UnreadableDocumentFallsBackToTheDefaultsAndIsRewritten)
{
    writeFile(configPath(), "{ kaputt");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_TRUE(store.config().enabled);
    EXPECT_EQ(onDisk(), store.config());
    EXPECT_FALSE(store.lastError());
}

TEST_F(ContextMenuStoreTest, TemplatesAreListed)
{
    const QString templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    writeFile(templates + QStringLiteral("/Şablon 10.txt"), "a");
    writeFile(templates + QStringLiteral("/Şablon 2.txt"), "b");
    writeFile(templates + QStringLiteral("/.DS_Store"), "c");
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_EQ(store.templates().size(), 2);
    EXPECT_EQ(store.templates().at(0).fileName, QStringLiteral("Şablon 2.txt"));
    writeFile(templates + QStringLiteral("/Ahşap.md"), "d");
    store.reloadTemplates();
    EXPECT_EQ(store.templates().size(), 3);
}

} // namespace

namespace {

// The menu as actions of the desktop's file managers: Dolphin and Thunar are installed (their
// programs on PATH), the extension binary sits inside the application.
class ExtensionRegistrationTest : public ContextMenuStoreTest
{
protected:
    void SetUp() override
    {
        ContextMenuStoreTest::SetUp();
        m_savedPath = qgetenv("PATH");
        const QString bin = scratch() + QStringLiteral("/bin");
        writeScript(bin + QStringLiteral("/dolphin"), "exit 0\n");
        writeScript(bin + QStringLiteral("/thunar"), "exit 0\n");
        qputenv("PATH", TestSupport::sealedPath({bin}));
        const QString app = scratch() + QStringLiteral("/Tessaran.app");
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                  "<string>com.zelvantoria.quorrendel</string></dict></plist>");
        extension = writeScript(
            app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder"),
            "exit 0\n");
        Bundle::setMain(Bundle::atPath(app));
    }
    void TearDown() override
    {
        Bundle::setMain(m_savedMain);
        qputenv("PATH", m_savedPath);
        ContextMenuStoreTest::TearDown();
    }

    template <typename Pred> static bool spinUntil(Pred done) { return TestWait::until(done); }
    // Every queued write done and its answer delivered.
    static void settle(ContextMenuStore &store)
    {
        store.waitForActions();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // What is on disk for each format, judged against the document given.
    QStringList onDiskStates(const ContextMenuConfig &config) const
    {
        QStringList out;
        for (FileManagerFormat format : FileManagerActions::allFormats)
            out.append(FileManagerActions::formatId(format) + u'=' +
                       toString(FileManagerActions::state(format, config, extension)));
        return out;
    }
    static QStringList states(const QString &dolphin, const QString &thunar,
                              const QString &others = "notRegistered")
    {
        return {"file-manager=" + others, "dolphin=" + dolphin, "nemo=" + others, "thunar=" + thunar,
                "nautilus=" + others};
    }
    static QStringList cardRows(const ContextMenuStore &store)
    {
        QStringList out;
        for (const FileManagerStatus &s : store.fileManagers())
            out.append(s.info.title + u'=' + toString(s.state));
        return out;
    }

    QString extension;
    std::optional<Bundle> m_savedMain = Bundle::main();
    QByteArray m_savedPath;
};

TEST_F(ExtensionRegistrationTest, RegisteringWritesTheFileManagersFoundAndTheCardFollows)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    EXPECT_EQ(store.extensionState(), FinderExtensionState::unknown); // not asked at creation
    EXPECT_EQ(store.extensionBundleURL(), extension);
    int published = 0;
    QObject::connect(&store, &ContextMenuStore::changed, &store, [&published] { ++published; });
    store.refreshExtensionState();
    ASSERT_TRUE(spinUntil([&] { return published > 0; }));
    EXPECT_EQ(store.extensionState(), FinderExtensionState::notRegistered);
    EXPECT_EQ(cardRows(store), (QStringList{"Dolphin=notRegistered", "Thunar=notRegistered"}));

    store.registerExtension();
    ASSERT_TRUE(spinUntil([&] { return store.extensionState() == FinderExtensionState::enabled; }));
    EXPECT_EQ(cardRows(store), (QStringList{"Dolphin=registered", "Thunar=registered"}));
    EXPECT_EQ(onDiskStates(store.config()), states("registered", "registered"));
    EXPECT_EQ(store.registeredFormats(), (QList{FileManagerFormat::dolphin, FileManagerFormat::thunar}));
    EXPECT_FALSE(store.lastError());
}

// The detection, the terminals, the "open with" actions and the state query after the write all
// read the applications' entries: each file is parsed once for all of them.
TEST_F(ExtensionRegistrationTest, ARegistrationParsesEachDesktopEntryOnce)
{
    const QString program = writeScript(scratch() + QStringLiteral("/bin/app"), "exit 0\n");
    const QString folder = XdgDirs::current().dataDirs.first() + QStringLiteral("/applications/");
    for (const char *name : {"words", "sheets", "xterm"})
        writeFile(folder + QString::fromLatin1(name) + QStringLiteral(".desktop"),
                  QByteArray("[Desktop Entry]\nType=Application\nName=") + name +
                      "\nExec=" + QFile::encodeName(program) +
                      " %F\nMimeType=text/plain;\nCategories=TerminalEmulator;\n");
    qsizetype files = 0;
    for (const QString &each : XdgDirs::current().applicationFolders())
        for (QDirIterator it(each, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++files;

    const quint64 before = DesktopEntry::filesParsed();
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_TRUE(store.registerNow());
    EXPECT_EQ(DesktopEntry::filesParsed() - before, quint64(files));
    EXPECT_EQ(store.terminals().size(), 3);
    EXPECT_EQ(cardRows(store), (QStringList{"Dolphin=registered", "Thunar=registered"}));
    const QByteArray thunar =
        FileSystem::readAll(home() + QStringLiteral("/.config/Thunar/uca.xml")).value_or(QByteArray());
    for (const char *name : {"words", "sheets", "xterm"})
        EXPECT_TRUE(thunar.contains(QByteArray(QByteArray("<name>") + name))) << name;
}

// Every saved change rewrites the formats registered, at once; the module switched off removes
// them, switched on writes them back; a file manager never registered is left alone.
TEST_F(ExtensionRegistrationTest, ChangesAndTheModuleSwitchFollowTheRegistration)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_TRUE(store.registerNow());
    // Nemo came after the registration: found, but not registered.
    writeScript(scratch() + QStringLiteral("/bin/nemo"), "exit 0\n");
    EXPECT_EQ(onDiskStates(store.config()), states("registered", "registered"));

    const ContextMenuConfig before = store.config();
    store.setItem(ContextMenuItemKind::copyPath, false);
    settle(store);
    EXPECT_EQ(onDiskStates(store.config()), states("registered", "registered"));
    EXPECT_EQ(onDiskStates(before), states("stale", "stale"));
    EXPECT_EQ(store.extensionState(), FinderExtensionState::stale); // Nemo found, not registered
    EXPECT_EQ(cardRows(store),
              (QStringList{"Dolphin=registered", "Nemo=notRegistered", "Thunar=registered"}));

    store.setMenuEnabled(false);
    settle(store);
    ContextMenuConfig on = store.config();
    on.enabled = true;
    EXPECT_EQ(onDiskStates(on), states("notRegistered", "notRegistered"));
    EXPECT_EQ(store.extensionState(), FinderExtensionState::notRegistered);

    store.setMenuEnabled(true);
    settle(store);
    EXPECT_EQ(onDiskStates(store.config()), states("registered", "registered"));

    // Off, then the application ends: the next one switching it on writes them back.
    store.setMenuEnabled(false);
    settle(store);
    {
        ContextMenuStore next(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        next.setMenuEnabled(true);
        settle(next);
        EXPECT_EQ(onDiskStates(next.config()), states("registered", "registered"));
    }
}

// Actions written from another document (another copy of the application, an older release)
// read as "eski" until this store rewrites them.
TEST_F(ExtensionRegistrationTest, ActionsOfAnOlderDocumentAreStale)
{
    {
        ContextMenuStore first(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        ASSERT_TRUE(first.registerNow());
    }
    ContextMenuConfig changed = onDisk();
    changed.items[0].enabled = !changed.items[0].enabled;
    writeConfig(changed);

    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_EQ(store.config(), changed); // nothing to derive: no save, no rewrite
    store.refreshExtensionState();
    settle(store);
    EXPECT_EQ(store.extensionState(), FinderExtensionState::stale);
    EXPECT_EQ(cardRows(store), (QStringList{"Dolphin=stale", "Thunar=stale"}));

    store.setItem(ContextMenuItemKind::copyPath, false);
    settle(store);
    EXPECT_EQ(store.extensionState(), FinderExtensionState::enabled);
    EXPECT_EQ(onDiskStates(store.config()), states("registered", "registered"));
}

TEST_F(ExtensionRegistrationTest, UnregisteringRemovesAndForgets)
{
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    ASSERT_TRUE(store.registerNow());
    store.unregisterNow();
    EXPECT_EQ(onDiskStates(store.config()), states("notRegistered", "notRegistered"));
    EXPECT_TRUE(store.registeredFormats().isEmpty());
    EXPECT_EQ(store.extensionState(), FinderExtensionState::notRegistered);
    // Later changes write nothing.
    store.setItem(ContextMenuItemKind::copyPath, false);
    store.setMenuEnabled(false);
    store.setMenuEnabled(true);
    settle(store);
    EXPECT_EQ(onDiskStates(store.config()), states("notRegistered", "notRegistered"));
}

TEST_F(ExtensionRegistrationTest, WithoutTheExtensionNothingIsWritten)
{
    Bundle::setMain(std::nullopt);
    ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
    store.registerExtension();
    EXPECT_EQ(store.lastError(),
              QStringLiteral("Uzantı paketi bulunamadı (uygulama Tessaran.app içinden çalışmalı)."));
    EXPECT_EQ(store.extensionState(), FinderExtensionState::unknown);
    settle(store);
    EXPECT_EQ(onDiskStates(store.config()), states("notRegistered", "notRegistered"));
    EXPECT_TRUE(store.registeredFormats().isEmpty());
}

} // namespace
