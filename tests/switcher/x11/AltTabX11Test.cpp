// The window switcher on a real X11 desktop: three test applications with two windows each.
#include "TempHome.h"
#include "XSession.h"

#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "platform/x11/X11Desktop.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabService.h"
#include "switcher/AltTabWindowList.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

class AltTabX11Test : public TempHomeTest
{
protected:
    // The window manager the test runs under; the parameterised fixture below names each.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11_UNDER(windowManager());
        QString why;
        desktop = X11Desktop::open(&why);
        ASSERT_TRUE(desktop) << why.toStdString();
        for (const char *name : {"Bir", "Iki", "Uc"}) {
            clients.push_back(std::make_unique<XSession::Client>(XSession::Client::Options{
                .windowClass = QString::fromLatin1(name),
                .titles = {QString::fromLatin1(name) + QStringLiteral(" 1"), QString::fromLatin1(name) + QStringLiteral(" 2")}}));
        }
        for (auto &client : clients) {
            ASSERT_TRUE(client->waitReady());
            for (quint32 id : client->windows())
                ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); }));
        }
        Dispatch::setMain(&clock);
        defaults = std::make_unique<Defaults>(QStringLiteral("test.switcher.x11"));
        hotKeys = std::make_unique<HotKeys>(registrar);
        shortcuts = std::make_unique<ShortcutStore>(*defaults, *hotKeys);
        shortcuts->setModuleQuery([](const QString &) { return true; });
        shortcuts->setApplyHook([] {});
        previews = std::make_unique<AltTabPreviews>(*desktop);
        panel = std::make_unique<AltTabPanel>(*desktop);
    }
    void TearDown() override
    {
        service.reset();
        panel.reset();
        previews.reset();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    AltTabService &started()
    {
        AltTabService::Environment env{.events = taps,
                                       .shortcuts = *shortcuts,
                                       .hotKeys = *hotKeys,
                                       .panel = *panel,
                                       .previews = *previews,
                                       .defaults = *defaults,
                                       .applyAppState = [] {},
                                       .isTrusted = [] { return true; }};
        service = std::make_unique<AltTabService>(*desktop, env);
        service->apply(true, unavailable);
        return *service;
    }

    std::unique_ptr<X11Desktop> desktop;
    std::vector<std::unique_ptr<XSession::Client>> clients;
    Dispatch::ManualScheduler clock;
    SimEventTaps taps;
    SimHotKeyRegistrar registrar;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> shortcuts;
    std::unique_ptr<AltTabPreviews> previews;
    std::unique_ptr<AltTabPanel> panel;
    std::unique_ptr<AltTabService> service;
    QSet<QString> unavailable;
};

class AltTabEveryWM : public AltTabX11Test, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    XSession::WindowManager windowManager() const override { return GetParam(); }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(AltTabEveryWM);

TEST_P(AltTabEveryWM, ListFollowsTheStackingAndTheSecondEntryIsActivated)
{
    const QList<quint32> stacking = XSession::stackingFrontToBack();
    ASSERT_EQ(stacking.size(), 6);

    // Every window listed once, with its application and title, from the accessibility side.
    const QList<AltTabEntry> entries = AltTabWindowList::entries(true, false, *desktop);
    ASSERT_EQ(entries.size(), 6);
    for (const AltTabEntry &e : entries) {
        EXPECT_FALSE(e.ax.isNull());
        EXPECT_TRUE(stacking.contains(e.window.id));
        EXPECT_TRUE(e.window.title.startsWith(e.window.appName)) << e.window.title.toStdString();
        EXPECT_FALSE(e.window.isOtherSpace);
    }

    AltTabService &s = started();
    taps.setFlags(SessionEvent::maskAlternate);
    registrar.simulatePress(48, Shortcut::optionMask);
    clock.runPending();
    ASSERT_TRUE(s.session());
    QList<quint32> listed;
    for (const AltTabEntry &e : s.session()->entries())
        listed.append(e.window.id);
    EXPECT_EQ(listed, stacking);
    EXPECT_EQ(s.session()->selected(), 1);

    taps.flagsChanged(0); // Option let go: the selected window comes forward
    clock.advance(0.1);
    EXPECT_FALSE(s.session());
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == stacking[1]; }));
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == stacking[1]; }));
}

// Q quits the selected window's application the ordinary way: an editor with unsaved work is
// asked (each of its windows gets the close request) and keeps running.
TEST_P(AltTabEveryWM, QuitAsksTheSelectedApplicationAndKeepsTheSwitcherOpen)
{
    XSession::Client editor({.windowClass = QStringLiteral("Duzenleyici"),
                             .titles = {QStringLiteral("Rapor"), QStringLiteral("Notlar")},
                             .extra = {QStringLiteral("--asks")}});
    ASSERT_TRUE(editor.waitReady());
    for (quint32 id : editor.windows())
        ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); }));
    const qint32 pid = qint32(editor.pid());

    AltTabService &s = started();
    taps.setFlags(SessionEvent::maskAlternate);
    registrar.simulatePress(48, Shortcut::optionMask);
    clock.runPending();
    ASSERT_TRUE(s.session());
    ASSERT_EQ(s.session()->entries().size(), 8);
    // Tab on to one of the editor's windows (where its windows stand depends on the stacking).
    for (int step = 0; step < 8 && s.session()->entries().at(s.session()->selected()).window.pid != pid; ++step)
        taps.keyDown(48, SessionEvent::maskAlternate);
    ASSERT_EQ(s.session()->entries().at(s.session()->selected()).window.pid, pid);

    taps.keyDown(12, SessionEvent::maskAlternate); // Q
    for (quint32 id : editor.windows())
        EXPECT_TRUE(editor.waitAsked(id)) << id;
    EXPECT_TRUE(editor.running());
    ASSERT_TRUE(s.session());
    EXPECT_EQ(s.session()->entries().size(), 6);
    for (const AltTabEntry &e : s.session()->entries())
        EXPECT_NE(e.window.pid, pid);
}

// A Tk program with a transient dialog open, and a client whose other windows say they are a
// dialog or a palette: only the main windows are cards, the same on every window manager.
TEST_F(AltTabX11Test, DialogsAndTransientWindowsAreNoCardsTheirMainWindowIs)
{
    const QString wish = QStandardPaths::findExecutable(QStringLiteral("wish"));
    if (wish.isEmpty())
        GTEST_SKIP() << "wish (Debian package tk) is not installed";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QFile script(scratch.filePath(QStringLiteral("dialog.tcl")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"(wm title . "Tk ana"
. configure -width 420 -height 300
toplevel .d -width 240 -height 140
wm title .d "Tk soru"
wm transient .d .
)");
    script.close();
    QProcess tk;
    tk.start(wish, {script.fileName()});
    ASSERT_TRUE(tk.waitForStarted());
    struct Stop
    {
        QProcess &process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished();
        }
    } stop{tk};

    XSession::Client mixed({.windowClass = QStringLiteral("Karisik"),
                            .titles = {QStringLiteral("Palet")},
                            .extra = {QStringLiteral("--window"), QStringLiteral("Belge"), QStringLiteral("--type"),
                                      QStringLiteral("dialog"), QStringLiteral("--window"), QStringLiteral("Soru"),
                                      QStringLiteral("--type"), QStringLiteral("utility")}});
    ASSERT_TRUE(mixed.waitReady());

    // The judges: wmctrl lists every managed window, xprop says which one is transient.
    QHash<QString, quint32> byTitle;
    ASSERT_TRUE(XSession::waitUntil([&] {
        byTitle.clear();
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            byTitle.insert(w.title, w.id);
        return byTitle.contains(QStringLiteral("Tk ana")) && byTitle.contains(QStringLiteral("Tk soru"));
    }));
    const quint32 tkMain = byTitle.value(QStringLiteral("Tk ana"));
    const quint32 tkDialog = byTitle.value(QStringLiteral("Tk soru"));
    const QByteArray transient = XSession::run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(tkDialog),
                                                                         QStringLiteral("WM_TRANSIENT_FOR")});
    ASSERT_TRUE(transient.contains("window id #")) << transient.toStdString();
    for (quint32 id : {tkMain, tkDialog})
        ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); }));
    for (quint32 id : mixed.windows())
        ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); }));

    QHash<QString, quint32> cards;
    for (const AltTabEntry &e : AltTabWindowList::entries(true, true, *desktop))
        cards.insert(e.window.title, e.window.id);
    EXPECT_EQ(cards.value(QStringLiteral("Tk ana")), tkMain);
    EXPECT_EQ(cards.value(QStringLiteral("Belge")), mixed.windows().value(0));
    for (const char *title : {"Tk soru", "Soru", "Palet"})
        EXPECT_FALSE(cards.contains(QString::fromUtf8(title))) << title;
}
