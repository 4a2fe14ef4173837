#include "winkeys/WinKeysService.h"

#include "../support/ScopedLaunchArgs.h"
#include "TempHome.h"
#include "WinKeysTestSupport.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/KeyboardLayout.h"
#include "platform/PropertyList.h"
#include "platform/SystemSettings.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "winkeys/WinKeysPrefs.h"
#include "winkeys/WinKeysSimulation.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutXkb.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace {

using namespace WinKeysTest;

class RecordingWorkspace : public Workspace
{
public:
    void activateFileViewerSelecting(const QStringList &paths) override { revealed << paths; }
    void open(const QStringList &, const QString &application, OpenCompletion) override
    {
        opened << application;
    }
    std::optional<QString> launch(const QStringList &argv) override
    {
        launched << argv;
        return launchError;
    }
    QStringList revealed;
    QStringList opened;
    QList<QStringList> launched;
    std::optional<QString> launchError;
};

class WinKeysServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        InputSources::reset();
        SystemSettings::reset();
        SessionEventStream::setShared(&taps);
        Dispatch::setMain(&clock);
        AccessibilityTrust::setTrusted(true);
        WinKeysSimulation::seedMacLayouts();
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        SessionEventStream::setShared(nullptr);
        InputSources::reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<WinKeysService> makeService()
    {
        auto service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
        service->setActiveShortcuts([this] { return active; });
        return service;
    }
    QString layoutsFolder() const { return home() + "/.config/xkb"; }

    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    SimEventTaps taps;
    RecordingWorkspace workspace;
    QSet<WinShortcutLogic::Combo> active;
};

TEST_F(WinKeysServiceTest, FirstLaunchTakesDefaultsAndWritesNothing)
{
    InputSources::setKeyboardIsISO(false);
    auto service = makeService();
    EXPECT_EQ(service->options(), WinShortcutOptions());
    EXPECT_EQ(service->build(), (WinLayoutBuildOptions{MacKeyboardKind::ansi, AltGrMode::rightOptionOnly}));
    EXPECT_FALSE(service->debugFolder());
    EXPECT_EQ(service->folder(), layoutsFolder());
    EXPECT_FALSE(service->installed());
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);
    EXPECT_FALSE(Defaults::standard().value(WinKeysPrefs::shortcuts.name()).isValid());
    EXPECT_FALSE(Defaults::standard().value(WinKeysPrefs::build.name()).isValid());

    service->setBuild({MacKeyboardKind::iso, AltGrMode::rightOptionOnly});
    EXPECT_EQ(
        WinLayoutBuildOptions::fromJson(Defaults::standard().value(WinKeysPrefs::build.name()).toByteArray()),
        service->build());
    EXPECT_EQ(makeService()->build(), service->build());

    Defaults::standard().setValue(WinKeysPrefs::shortcuts.name(), QByteArray(R"({"winKey":"start"})"));
    EXPECT_EQ(makeService()->options(), WinShortcutOptions());

    const ScopedLaunchArgs launch({"Tessaran", "--winkeys-folder"});
    EXPECT_FALSE(makeService()->debugFolder());
}

// A file nested far deeper than the list ever is gets its reason on the page before any install,
// and an install leaves it as it was.
TEST_F(WinKeysServiceTest, DeeplyNestedRulesAreRefusedWithTheReason)
{
    const int levels = 20000;
    const QByteArray deep = "<?xml version=\"1.0\"?>\n<xkbConfigRegistry>\n<layoutList>" +
                            QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) +
                            "</layoutList>\n</xkbConfigRegistry>\n";
    const QString rules = layoutsFolder() + "/rules/evdev.xml";
    writeFile(rules, deep);
    auto service = makeService();
    const QString reason = QStringLiteral("“~/.config/xkb/rules/evdev.xml” öğeler 256 düzeyden derin iç içe, "
                                          "satır 3; dosyaya dokunulmadı.");
    EXPECT_EQ(service->rulesProblem(), QStringLiteral("Kurulamaz: ") + reason);
    service->install();
    EXPECT_EQ(service->lastError(), QStringLiteral("Kurulamadı: ") + reason);
    EXPECT_FALSE(service->installed());
    EXPECT_EQ(FileSystem::readAll(rules), deep);

    // A well-formed file the list's own size: its problem goes once it is mended.
    writeFile(rules, WinLayoutXkb::emptyRules().toUtf8());
    service->refresh();
    EXPECT_EQ(service->rulesProblem(), std::nullopt);
}

// A large evdev.xml is read and written on a worker: the answer comes back through the main queue.
TEST_F(WinKeysServiceTest, LargeRulesAreHandledOffTheMainThread)
{
    QByteArray large = WinLayoutXkb::emptyRules().toUtf8();
    QByteArray layouts;
    for (int i = 0; layouts.size() <= WinLayoutXkb::rulesReadOnCaller; ++i)
        layouts += "    <layout><configItem><name>benim" + QByteArray::number(i) +
                   "</name></configItem></layout>\n";
    large.replace("  </layoutList>", QByteArray(layouts + "  </layoutList>"));
    const QString rules = layoutsFolder() + "/rules/evdev.xml";
    writeFile(rules, large);
    auto service = makeService();

    service->install();
    EXPECT_FALSE(service->installed()); // not yet: the worker writes
    ASSERT_TRUE(waitUntil(
        [&] {
            clock.runPending();
            return service->installedCurrent();
        },
        30000));
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_TRUE(FileSystem::readAll(rules)->contains("benim0"));

    writeFile(layoutsFolder() + "/symbols/tessaran", (WinLayoutXkb::symbolsText() + "\n").toUtf8());
    service->refresh();
    ASSERT_TRUE(waitUntil(
        [&] {
            clock.runPending();
            return !service->installedCurrent();
        },
        30000));
    EXPECT_TRUE(service->installed());
}

TEST_F(WinKeysServiceTest, InstallRegistersAndEnablesTheLayouts)
{
    auto service = makeService();
    service->install();
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_TRUE(service->installed());
    EXPECT_TRUE(service->installedCurrent());
    const QSet<WinLayoutID> all{WinLayoutID::turkishQ, WinLayoutID::turkishF, WinLayoutID::usEnglish};
    EXPECT_EQ(service->registered(), all);
    EXPECT_EQ(service->enabled(), all);
    EXPECT_TRUE(QFileInfo::exists(layoutsFolder() + "/symbols/tessaran"));
    EXPECT_TRUE(QFileInfo::exists(layoutsFolder() + "/rules/evdev.xml"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/Library/Keyboard Layouts"));

    // The XKB text does not depend on the Mac keyboard kind or Option keys.
    service->setBuild({MacKeyboardKind::ansi, AltGrMode::rightOptionOnly});
    EXPECT_TRUE(service->installedCurrent());

    // Rules that lost our entry, or a symbols file that is not what we write now: an update.
    writeFile(layoutsFolder() + "/rules/evdev.xml", WinLayoutXkb::emptyRules().toUtf8());
    service->refresh();
    EXPECT_TRUE(service->installed());
    EXPECT_FALSE(service->installedCurrent());
    service->install();
    EXPECT_TRUE(service->installedCurrent());
    writeFile(layoutsFolder() + "/symbols/tessaran", (WinLayoutXkb::symbolsText() + "\n").toUtf8());
    service->refresh();
    EXPECT_TRUE(service->installed());
    EXPECT_FALSE(service->installedCurrent());

    service->revealInFinder();
    EXPECT_EQ(workspace.revealed, QStringList{layoutsFolder() + "/symbols/tessaran"});
}

TEST_F(WinKeysServiceTest, DebugFolderTouchesNoInputSource)
{
    const QString folder = scratch() + "/out";
    const ScopedLaunchArgs launch({"Tessaran", "--winkeys-folder", folder});
    auto service = makeService();
    EXPECT_TRUE(service->debugFolder());
    service->install();
    EXPECT_TRUE(WinLayoutXkb::installed(folder));
    EXPECT_TRUE(WinLayoutXkb::current(folder));
    EXPECT_FALSE(QFileInfo::exists(layoutsFolder()));
    EXPECT_TRUE(service->registered().isEmpty());
    EXPECT_TRUE(service->enabled().isEmpty());
    EXPECT_EQ(InputSources::list(std::nullopt, std::nullopt, true).size(), 2);
}

TEST_F(WinKeysServiceTest, SelectRestoreAndNames)
{
    auto service = makeService();
    service->install();
    InputSources::select(InputSources::turkishPCID);
    service->refresh();
    EXPECT_EQ(service->lastMacLayoutName(), QString::fromUtf8("Türkçe Q"));

    service->select(WinLayoutID::turkishF);
    EXPECT_EQ(service->currentSourceID(), WinLayouts::inputSourceID(WinLayoutID::turkishF));
    EXPECT_TRUE(service->currentIsOurs());
    EXPECT_EQ(service->currentSourceName(), QString::fromUtf8("Türkçe F (Windows) — Tessaran"));
    service->select(WinLayoutID::usEnglish); // one generated layout after another keeps the Mac one
    EXPECT_EQ(Defaults::standard().value(WinKeysPrefs::lastMacLayout.name()), InputSources::turkishPCID);

    service->restoreMacLayout();
    EXPECT_EQ(service->currentSourceID(), InputSources::turkishPCID);

    // A remembered layout that was switched off since: the first enabled Mac layout instead.
    service->select(WinLayoutID::turkishQ);
    InputSources::disable(InputSources::turkishPCID);
    service->restoreMacLayout();
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);

    // Installed but not enabled: not selected.
    InputSources::disable(WinLayouts::inputSourceID(WinLayoutID::usEnglish));
    service->select(WinLayoutID::usEnglish);
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);
}

// Ours chosen without the service (another program, a key): the layout seen in use before it is
// still the way back, its table what the page compares with.
TEST_F(WinKeysServiceTest, LayoutSeenBeforeOursIsRemembered)
{
    auto service = makeService();
    service->install();
    InputSources::select(InputSources::usID);
    service->refresh();
    InputSources::select(WinLayouts::inputSourceID(WinLayoutID::turkishQ));
    service->refresh();
    EXPECT_EQ(Defaults::standard().value(WinKeysPrefs::lastMacLayout.name()), InputSources::usID);
    const auto table = service->macLayoutTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->first, service->lastMacLayoutName());
    service->restoreMacLayout();
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);
}

TEST_F(WinKeysServiceTest, MacLayoutTable)
{
    auto service = makeService();
    InputSources::select(InputSources::turkishPCID);
    const auto table = service->macLayoutTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->first, QString::fromUtf8("Türkçe Q"));
    EXPECT_FALSE(table->second.keys.contains(49));
    EXPECT_FALSE(table->second.keys.contains(65));
    EXPECT_TRUE(table->second.keys.contains(10));
    EXPECT_TRUE(table->second.keys.contains(50));
    EXPECT_EQ(table->second.keys.value(33).value(KeyTable::Combo::alt),
              ParsedKeylayout::deadMarker + ch(0xA8));
    EXPECT_EQ(table->second.keys.value(12).value(KeyTable::Combo::alt), "@");
    EXPECT_EQ(table->second.label("@", true), "AltGr+Q");

    InputSources::setLayoutData(InputSources::turkishPCID, {});
    EXPECT_EQ(service->macLayoutTable(), std::nullopt);
}

TEST_F(WinKeysServiceTest, UninstallGoesBackToTheMacLayoutFirst)
{
    auto service = makeService();
    service->install();
    service->select(WinLayoutID::turkishQ);
    service->uninstall();
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);
    EXPECT_FALSE(service->installed());
    EXPECT_TRUE(service->enabled().isEmpty());
    EXPECT_EQ(service->registered().size(), 3); // known to the system, switched off
    EXPECT_FALSE(QFileInfo::exists(layoutsFolder() + "/symbols/tessaran"));
    EXPECT_FALSE(QFileInfo::exists(layoutsFolder() + "/rules/evdev.xml")); // we made it, nothing else in it

    service->uninstall(); // nothing there: no failure
    EXPECT_EQ(service->lastError(), std::nullopt);
}

// The reason of a failed install is our own Turkish sentence, never the system's English one.
TEST_F(WinKeysServiceTest, InstallFailureSpeaksTurkish)
{
    writeFile(layoutsFolder(), "a file where the folder goes");
    auto service = makeService();
    service->install();
    ASSERT_TRUE(service->lastError());
    const QString text = *service->lastError();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kurulamadı: “"))) << text.toStdString();
    for (int code : {EEXIST, ENOTDIR, ENOENT})
        EXPECT_FALSE(text.contains(FileSystem::errorText(code))) << text.toStdString();
    EXPECT_FALSE(service->installed());
}

// The desktop's keyboard settings: its own program first, else the first known one on PATH.
TEST_F(WinKeysServiceTest, KeyboardSettingsProgramOfTheDesktop)
{
    const QStringList gnome{"gnome-control-center", "keyboard"};
    const QStringList kde{"systemsettings", "kcm_keyboard"};
    const struct
    {
        const char *desktop;
        QStringList onPath;
        std::optional<QStringList> expected;
        QStringList notExecutable = {};
    } cases[] = {
        {"", {}, std::nullopt},
        {"GNOME", {}, std::nullopt, {"gnome-control-center"}},
        {"GNOME", {"gnome-control-center"}, gnome},
        {"ubuntu:GNOME", {"systemsettings", "gnome-control-center"}, gnome},
        {"KDE", {"gnome-control-center", "systemsettings"}, kde},
        {"KDE", {"systemsettings5"}, QStringList{"systemsettings5", "kcm_keyboard"}},
        {"XFCE", {"mate-keyboard-properties", "xfce4-keyboard-settings"}, QStringList{"xfce4-keyboard-settings"}},
        {"LXQt", {"lxqt-config-input"}, QStringList{"lxqt-config-input"}},
        {"X-Cinnamon", {"gnome-control-center", "cinnamon-settings"}, QStringList{"cinnamon-settings", "keyboard"}},
        {"MATE", {"mate-keyboard-properties"}, QStringList{"mate-keyboard-properties"}},
        // Another desktop's program, when this desktop's is not there or the desktop is unknown.
        {"KDE", {"lxqt-config-input"}, QStringList{"lxqt-config-input"}},
        {"", {"mate-keyboard-properties", "xfce4-keyboard-settings"}, QStringList{"xfce4-keyboard-settings"}},
        {"icewm", {"gnome-control-center"}, gnome},
    };
    StandInPrograms programs;
    auto service = makeService();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.onPath.join(' ').toStdString());
        programs.use(scratch() + "/bin", c.desktop, c.onPath, c.notExecutable);
        EXPECT_EQ(WinKeysService::keyboardSettingsCommand(), c.expected);
        workspace.launched.clear();
        EXPECT_EQ(service->openKeyboardSettings(), c.expected.has_value());
        EXPECT_EQ(workspace.launched, c.expected ? QList<QStringList>{*c.expected} : QList<QStringList>{});
    }
    EXPECT_FALSE(service->lastError());
    // A program that does not start says so on the page.
    programs.use(scratch() + "/bin", "GNOME", {"gnome-control-center"});
    workspace.launchError = "Başlatılamadı: gnome-control-center";
    EXPECT_FALSE(service->openKeyboardSettings());
    EXPECT_EQ(service->lastError(), "Başlatılamadı: gnome-control-center");
}

// The simulated input sources keep their built-in layouts; a folder of layout bundles in the
// home folder is nothing this machine reads.
TEST_F(WinKeysServiceTest, HomeLayoutBundlesAreNoInputSources)
{
    const QString bundle = home() + "/Library/Keyboard Layouts/Yabancı.bundle/Contents";
    writeFile(bundle + "/Info.plist",
              *PropertyList::toXml(QVariantMap{
                  {"KLInfo_Yabancı", QVariantMap{{"TISInputSourceID", QStringLiteral("test.yabanci")}}}}));
    writeFile(bundle + "/Resources/Yabancı.keylayout", "<keyboard/>");
    InputSources::reset();
    QStringList ids;
    for (const InputSource &source : InputSources::list(std::nullopt, std::nullopt, true))
        ids << source.id;
    EXPECT_EQ(ids, (QStringList{InputSources::usID, InputSources::turkishPCID}));

    auto service = makeService();
    service->install();
    EXPECT_EQ(service->registered(), QSet<WinLayoutID>(allLayouts.begin(), allLayouts.end()));
    EXPECT_EQ(service->enabled(), service->registered());
}

// A user's rules file that does not parse is left alone, and nothing else is written either.
TEST_F(WinKeysServiceTest, MalformedRulesAreNotWrittenOver)
{
    const QByteArray broken = "<xkbConfigRegistry><layoutList><layout>";
    writeFile(layoutsFolder() + "/rules/evdev.xml", broken);
    auto service = makeService();
    service->install();
    ASSERT_TRUE(service->lastError());
    EXPECT_EQ(*service->lastError(),
              QString::fromUtf8("Kurulamadı: “~/.config/xkb/rules/evdev.xml” XML bozuk, satır 1; dosyaya "
                                "dokunulmadı."));
    EXPECT_EQ(FileSystem::readAll(layoutsFolder() + "/rules/evdev.xml"), broken);
    EXPECT_FALSE(QFileInfo::exists(layoutsFolder() + "/symbols"));
    EXPECT_FALSE(service->installed());
    EXPECT_TRUE(service->enabled().isEmpty());
}

// At a windowed start the installed files are judged once the first window is on the screen, or
// at once when the module's page asks first; every other run judges them as the service is made.
TEST_F(WinKeysServiceTest, AWindowedStartJudgesTheFilesOnceTheFirstWindowShowsOrThePageAsks)
{
    writeFile(layoutsFolder() + "/rules/evdev.xml", "<xkbConfigRegistry><layoutList><layout>");
    EXPECT_TRUE(makeService()->rulesProblem());

    for (const bool pageFirst : {false, true}) {
        SCOPED_TRACE(pageFirst ? "the page asks first" : "the first window shows first");
        Dispatch::holdUntilFirstWindow();
        auto service = makeService();
        int changes = 0;
        QObject::connect(service.get(), &WinKeysService::changed, [&changes] { ++changes; });
        EXPECT_FALSE(service->rulesProblem());
        if (pageFirst)
            service->readFilesIfHeld();
        Dispatch::firstWindowShown();
        EXPECT_TRUE(service->rulesProblem());
        // The page's own ask is answered in place; the window's, with a change.
        EXPECT_EQ(changes, pageFirst ? 0 : 1);
    }
}

// The tap as events in, events out.
class WinKeysTapTest : public WinKeysServiceTest
{
protected:
    static constexpr quint64 shift = SessionEvent::maskShift, control = SessionEvent::maskControl,
                             command = SessionEvent::maskCommand, fn = SessionEvent::maskSecondaryFn,
                             numpad = SessionEvent::maskNumericPad, caps = SessionEvent::maskAlphaShift;

    void start(const WinShortcutOptions &options)
    {
        service = makeService();
        service->setOptions(options);
        service->setWanted(true);
    }
    static std::pair<qint64, quint64> sent(const std::optional<SessionEvent> &event)
    {
        return {event ? event->integerValue(SessionEvent::keyboardEventKeycode) : -1,
                event ? event->flags : 0};
    }
    std::unique_ptr<WinKeysService> service;
};

TEST_F(WinKeysTapTest, RemapsKeyStreams)
{
    WinShortcutOptions options;
    options.swapCtrlCmd = true;
    options.homeEnd = true;
    start(options);
    ASSERT_TRUE(service->tapActive());

    // Home: Command+Left with the flags a real arrow carries.
    EXPECT_EQ(sent(taps.keyDown(115, fn)), (std::pair<qint64, quint64>{123, command | 0x8 | fn | numpad}));
    // Caps Lock survives.
    EXPECT_EQ(sent(taps.keyDown(8, control | 0x1 | caps)),
              (std::pair<qint64, quint64>{8, caps | command | 0x8}));
    // Control+Home with Control released first: the key goes up on the code it went down on.
    EXPECT_EQ(sent(taps.keyDown(115, control | 0x1 | fn)).first, 126);
    EXPECT_EQ(sent(taps.keyUp(115, fn)).first, 126);
    // Key-up of a letter after Control is released goes out unmapped.
    EXPECT_EQ(sent(taps.keyDown(8, control | 0x1)), (std::pair<qint64, quint64>{8, command | 0x8}));
    EXPECT_EQ(sent(taps.keyUp(8, 0)), (std::pair<qint64, quint64>{8, 0}));
    // Modifier events pass unchanged.
    EXPECT_EQ(sent(taps.flagsChanged(control | 0x1)).second, control | 0x1);

    // The application's own shortcut passes.
    active = {WinShortcutLogic::Combo{12, WinMods(WinMods::control | WinMods::option)}};
    EXPECT_EQ(sent(taps.keyDown(12, control | 0x1 | SessionEvent::maskAlternate | 0x20)).second,
              control | 0x1 | SessionEvent::maskAlternate | 0x20);

    // An excepted terminal in front stops all remapping at once.
    desktop.addApp({.pid = 42, .bundleID = QString("com.apple.Terminal")});
    desktop.activateApp(42);
    EXPECT_EQ(sent(taps.keyDown(8, control | 0x1)), (std::pair<qint64, quint64>{8, control | 0x1}));
}

TEST_F(WinKeysTapTest, MasksAndTheLoneWindowsKey)
{
    WinShortcutOptions options;
    options.swapCtrlCmd = true;
    start(options);
    EXPECT_EQ(taps.tapsCreated(), 1);
    taps.flagsChanged(command);
    clock.advance(0.2);
    taps.flagsChanged(0);
    clock.runPending();
    EXPECT_TRUE(taps.delivered().size() == 2); // narrow mask: nothing posted

    options.winKey = WinKeyAction::spotlight;
    service->setOptions(options); // rebuilt with the wide mask
    EXPECT_EQ(taps.tapsCreated(), 2);
    EXPECT_EQ(taps.liveTaps(), 1);

    taps.clearDelivered();
    taps.flagsChanged(command);
    clock.advance(0.5);
    taps.flagsChanged(0);
    clock.runPending();
    ASSERT_EQ(taps.delivered().size(), 4);
    // The posted Command+Space passes the module's own tap untouched, swap or not.
    EXPECT_EQ(sent(taps.delivered().at(2)), (std::pair<qint64, quint64>{49, command}));
    EXPECT_EQ(taps.delivered().at(2).integerValue(SessionEvent::eventSourceUserData), WinKeysService::marker);

    const auto countAfter = [&](auto between, double hold) {
        taps.clearDelivered();
        taps.flagsChanged(command);
        between();
        clock.advance(hold);
        taps.flagsChanged(0);
        clock.runPending();
        return taps.delivered().size();
    };
    EXPECT_EQ(countAfter([] {}, 0.6), 2);
    EXPECT_EQ(countAfter(
                  [&] {
                      SessionEvent click;
                      click.type = SessionEvent::leftMouseDown;
                      click.flags = command;
                      taps.inject(click);
                  },
                  0.1),
              3);
    EXPECT_EQ(countAfter([&] { taps.keyDown(48, command); }, 0.1), 3);

    // The applications instead of the search: what the application shows them with, and never
    // another system's launcher, though one lies in the system root. (Before: Launchpad.app.)
    options.winKey = WinKeyAction::launchpad;
    service->setOptions(options);
    writeFile(root() + "/System/Applications/Launchpad.app/Contents/Info.plist", "<plist/>");
    countAfter([] {}, 0.1);
    EXPECT_TRUE(workspace.opened.isEmpty()) << workspace.opened.join(", ").toStdString();
    int shown = 0;
    service->setApplicationsOpener([&shown] { ++shown; });
    countAfter([] {}, 0.1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST_F(WinKeysTapTest, LifecycleOfTheTap)
{
    WinShortcutOptions options;
    options.homeEnd = true;
    start(options);
    EXPECT_TRUE(service->tapActive());

    // Switched off by the system for a slow callback: on again at the next event.
    taps.disableAllByTimeout();
    taps.keyDown(0, 0);
    EXPECT_EQ(sent(taps.keyDown(115, fn)).first, 123);

    service->setOptions(WinShortcutOptions()); // every option off: stopped, still wanted
    EXPECT_FALSE(service->tapActive());
    EXPECT_EQ(service->wanted(), true);
    EXPECT_EQ(taps.liveTaps(), 0);

    service->setOptions(options);
    EXPECT_TRUE(service->tapActive());
    service->setWanted(false);
    EXPECT_FALSE(service->tapActive());

    AccessibilityTrust::setTrusted(false);
    service->setWanted(true);
    EXPECT_FALSE(service->tapActive());

    AccessibilityTrust::setTrusted(true);
    taps.setTapCreationFails(true);
    service->setWanted(true);
    EXPECT_FALSE(service->tapActive());
}

} // namespace

namespace {

// The dead keys' sequences go with the layouts into the Compose files the session's programs
// read, XCOMPOSEFILE's when it is set, and leave with them; a trial folder keeps its own.
TEST_F(WinKeysServiceTest, TheDeadKeysComposeBlockComesAndGoesWithTheLayouts)
{
    const QString mine = home() + "/dotfiles/Compose";
    const QByteArray myLines = "include \"%L\"\n<Multi_key> <a> <e> : \"æ\"\n";
    writeFile(mine, myLines);
    const QByteArray before = qgetenv("XCOMPOSEFILE");
    qputenv("XCOMPOSEFILE", QFile::encodeName(mine));
    auto service = makeService();
    EXPECT_EQ(service->composeFiles(), (QStringList{mine, home() + "/.XCompose"}));
    service->install();
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_TRUE(service->installedCurrent());
    for (const QString &path : service->composeFiles())
        EXPECT_TRUE(WinLayoutCompose::hasCurrentBlock(QString::fromUtf8(*FileSystem::readAll(path))))
            << path.toStdString();
    service->uninstall();
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_EQ(*FileSystem::readAll(mine), myLines);
    EXPECT_FALSE(QFileInfo::exists(home() + "/.XCompose"));
    qputenv("XCOMPOSEFILE", before);
    if (before.isEmpty())
        qunsetenv("XCOMPOSEFILE");

    const QString trial = home() + "/trial";
    const ScopedLaunchArgs launch({"Tessaran", "--winkeys-folder", trial});
    EXPECT_EQ(makeService()->composeFiles(), QStringList{trial + "/XCompose"});
}

} // namespace
