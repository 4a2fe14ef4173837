#include "../support/SimApps.h"
#include "../support/TempHome.h"

#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabWindowList.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 wlMaxZ = std::numeric_limits<qint64>::max();
constexpr qint32 wlOwnPid = 42;

SimDesktop::App wlApp(qint32 pid, const QString &name, ActivationPolicy policy = ActivationPolicy::Regular)
{
    return simApp(pid, name, QStringLiteral("com.example.") + name.toLower(), policy);
}

SimDesktop::Window wlWin(quint32 number, qint32 pid, const QRectF &frame, const QString &title = {})
{
    SimDesktop::Window w;
    w.number = number;
    w.pid = pid;
    w.frame = frame;
    w.title = title;
    return w;
}

} // namespace

// Two screens side by side: the primary 1440 x 900 and a taller one to its right.
class AltTabWindowListTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.setOwnPid(wlOwnPid);
        sim.addScreen(QRectF(0, 0, 1440, 900));
        sim.addScreen(QRectF(1440, 0, 1920, 1080));

        sim.addApp(wlApp(wlOwnPid, QStringLiteral("Tessaran")));
        SimDesktop::App editor = wlApp(500, QStringLiteral("Editor"));
        sim.addApp(editor);
        SimDesktop::App viewer = wlApp(600, QStringLiteral("Viewer"));
        viewer.hidden = true;
        sim.addApp(viewer);
        SimDesktop::App frozen = wlApp(700, QStringLiteral("Frozen"));
        frozen.responseDelay = 10; // never answers within a quarter of a second
        sim.addApp(frozen);
        sim.addApp(wlApp(800, QStringLiteral("Agent"), ActivationPolicy::Accessory));
        SimDesktop::App mini = wlApp(900, QStringLiteral("Mini"));
        mini.bundleID.reset();
        mini.name.reset();
        sim.addApp(mini);

        // Front to back.
        sim.addWindow(wlWin(101, 500, QRectF(100, 100, 800, 600), QStringLiteral("Rapor")));
        SimDesktop::Window sheet = wlWin(103, 500, QRectF(200, 120, 400, 200), QStringLiteral("Kaydet"));
        sheet.subrole = QStringLiteral("AXSheet");
        sim.addWindow(sheet);
        SimDesktop::Window minimized = wlWin(102, 500, QRectF(150, 150, 700, 500), QStringLiteral("Taslak"));
        minimized.minimized = true;
        sim.addWindow(minimized);
        SimDesktop::Window far = wlWin(105, 500, QRectF(100, 100, 640, 480), QStringLiteral("Uzak"));
        far.space = 2;
        far.inAccessibility = false;
        sim.addWindow(far);
        SimDesktop::Window farUnnamed = wlWin(106, 500, QRectF(100, 100, 640, 480));
        farUnnamed.space = 2;
        farUnnamed.inAccessibility = false;
        farUnnamed.serverName = QString();
        sim.addWindow(farUnnamed);
        sim.addWindow(wlWin(201, 600, QRectF(1500, 100, 400, 300), QStringLiteral("Resim")));
        sim.addWindow(wlWin(301, 700, QRectF(1300, 100, 400, 300), QStringLiteral("Donuk")));
        SimDesktop::Window frozenFar = wlWin(302, 700, QRectF(0, 0, 300, 300), QStringLiteral("Donuk uzak"));
        frozenFar.space = 2;
        sim.addWindow(frozenFar);
        sim.addWindow(wlWin(401, 800, QRectF(0, 0, 300, 300), QStringLiteral("Ajan")));
        sim.addWindow(wlWin(900, wlOwnPid, QRectF(0, 0, 800, 600), QStringLiteral("Ayarlar")));
        SimDesktop::Window narrow = wlWin(501, 500, QRectF(0, 0, 59.5, 400));
        narrow.inAccessibility = false;
        sim.addWindow(narrow);
        sim.addWindow(wlWin(502, 900, QRectF(10, 10, 60, 40), QStringLiteral("Küçük")));
        SimDesktop::Window low = wlWin(503, 900, QRectF(10, 10, 300, 39), QStringLiteral("Alçak"));
        low.accessibilityOverrides.insert(QStringLiteral("AXSize"), QVariant()); // unreadable
        sim.addWindow(low);
        SimDesktop::Window invisible = wlWin(504, 500, QRectF(0, 0, 400, 400));
        invisible.alpha = 0;
        invisible.inAccessibility = false;
        sim.addWindow(invisible);
        SimDesktop::Window numberless = wlWin(0, 500, QRectF(200, 200, 300, 200), QStringLiteral("Numarasız"));
        numberless.inWindowServer = false;
        numberless.numberKnownToAccessibility = false;
        sim.addWindow(numberless);
        SimDesktop::Window tiny = wlWin(104, 500, QRectF(-2000, 100, 50, 30), QStringLiteral("Palet"));
        sim.addWindow(tiny);
        SimDesktop::Window menuExtra = wlWin(601, 500, QRectF(0, 0, 400, 400));
        menuExtra.layer = 25;
        menuExtra.inAccessibility = false;
        sim.addWindow(menuExtra);

        // Malformed window-server records.
        const QVariantMap bounds{{QStringLiteral("X"), 0}, {QStringLiteral("Y"), 0},
                                 {QStringLiteral("Width"), 500}, {QStringLiteral("Height"), 500}};
        const QVariantMap good{{QStringLiteral("kCGWindowLayer"), 0},
                               {QStringLiteral("kCGWindowNumber"), 700},
                               {QStringLiteral("kCGWindowOwnerPID"), 500},
                               {QStringLiteral("kCGWindowBounds"), bounds},
                               {QStringLiteral("kCGWindowIsOnscreen"), true}};
        auto broken = [&good](const char *key, const QVariant &value) {
            QVariantMap record = good;
            if (value.isValid())
                record.insert(QLatin1String(key), value);
            else
                record.remove(QLatin1String(key));
            return record;
        };
        sim.addRawWindowRecord(QStringLiteral("not a record"));
        sim.addRawWindowRecord(broken("kCGWindowLayer", QStringLiteral("0")));
        sim.addRawWindowRecord(broken("kCGWindowNumber", QStringLiteral("700")));
        sim.addRawWindowRecord(broken("kCGWindowNumber", -1));
        sim.addRawWindowRecord(broken("kCGWindowOwnerPID", QVariant()));
        sim.addRawWindowRecord(broken("kCGWindowBounds", QStringLiteral("{{0,0},{500,500}}")));
        sim.addRawWindowRecord(broken("kCGWindowBounds", QVariantMap{{QStringLiteral("X"), 0}}));
        sim.addRawWindowRecord(broken("kCGWindowAlpha", 0.0));
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    static QList<quint32> ids(const QList<AltTabEntry> &entries)
    {
        QList<quint32> list;
        for (const AltTabEntry &e : entries)
            list.append(e.window.id);
        return list;
    }
    static const AltTabEntry *find(const QList<AltTabEntry> &entries, quint32 id)
    {
        for (const AltTabEntry &e : entries) {
            if (e.window.id == id)
                return &e;
        }
        return nullptr;
    }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
};

TEST_F(AltTabWindowListTest, WindowServerOnly)
{
    const QList<AltTabEntry> entries = AltTabWindowList::entries(false, true, sim);
    // 60 x 40 is kept; 59.5 wide, 39 high, alpha 0, other layers, hidden and minimised windows,
    // other desktops, agents, this program and every malformed record are not.
    EXPECT_EQ(ids(entries), (QList<quint32>{101, 103, 301, 502}));
    for (const AltTabEntry &e : entries) {
        EXPECT_TRUE(e.ax.isNull());
        EXPECT_FALSE(e.window.isMinimized || e.window.isAppHidden || e.window.isOtherSpace);
    }
    EXPECT_EQ(find(entries, 101)->window.zIndex, 0);
    EXPECT_EQ(find(entries, 103)->window.zIndex, 1);
    EXPECT_EQ(find(entries, 502)->window.zIndex, 8);
    EXPECT_EQ(find(entries, 502)->window.appName, QStringLiteral("Uygulama"));
    EXPECT_FALSE(find(entries, 502)->window.bundleID);
    EXPECT_EQ(find(entries, 101)->window.bundleID, QStringLiteral("com.example.editor"));
    EXPECT_EQ(sim.blockedSeconds(), 0);
}

TEST_F(AltTabWindowListTest, JoinsAccessibilityWindows)
{
    const QList<AltTabEntry> entries = AltTabWindowList::entries(true, true, sim);
    EXPECT_EQ(ids(entries), (QList<quint32>{101, 102, 0x8001F402, 104, 201, 502, 503, 105, 301, 302}));

    const AltTabWindow &rapor = find(entries, 101)->window;
    EXPECT_EQ(rapor.title, QStringLiteral("Rapor"));
    EXPECT_EQ(rapor.frame, QRectF(100, 100, 800, 600));
    EXPECT_EQ(rapor.display, 0);
    EXPECT_EQ(rapor.zIndex, 0);
    EXPECT_FALSE(find(entries, 101)->ax.isNull());

    const AltTabWindow &minimized = find(entries, 102)->window;
    EXPECT_TRUE(minimized.isMinimized);
    EXPECT_FALSE(minimized.isOtherSpace);
    EXPECT_EQ(minimized.zIndex, 2);
    EXPECT_EQ(minimized.frame, QRectF(150, 150, 700, 500));

    const AltTabWindow &madeUp = find(entries, 0x8001F402)->window;
    EXPECT_EQ(madeUp.title, QStringLiteral("Numarasız"));
    EXPECT_EQ(madeUp.zIndex, wlMaxZ);
    EXPECT_EQ(madeUp.frame, QRectF(200, 200, 300, 200)); // from the accessibility side

    const AltTabWindow &tiny = find(entries, 104)->window;
    EXPECT_EQ(tiny.frame, QRectF(-2000, 100, 50, 30));
    EXPECT_EQ(tiny.zIndex, wlMaxZ);
    EXPECT_FALSE(tiny.display); // its centre is on no screen

    const AltTabWindow &hidden = find(entries, 201)->window;
    EXPECT_TRUE(hidden.isAppHidden);
    EXPECT_FALSE(hidden.isOtherSpace);
    EXPECT_EQ(hidden.display, 1);

    EXPECT_EQ(find(entries, 502)->window.frame, QRectF(10, 10, 60, 40));
    EXPECT_EQ(find(entries, 503)->window.frame, QRectF()); // size unreadable, no server record
    EXPECT_FALSE(find(entries, 503)->window.display);

    // Known only to the window server: another desktop's named window of an answering app, and
    // the windows of the application that does not answer.
    EXPECT_TRUE(find(entries, 105)->window.isOtherSpace);
    EXPECT_TRUE(find(entries, 105)->ax.isNull());
    const AltTabEntry *frozen = find(entries, 301);
    EXPECT_TRUE(frozen->ax.isNull());
    EXPECT_FALSE(frozen->window.isOtherSpace);
    EXPECT_EQ(frozen->window.display, 1); // straddles both screens, centre on the second
    EXPECT_TRUE(find(entries, 302)->window.isOtherSpace);

    // The application that does not answer costs one time-out, not the system default.
    EXPECT_DOUBLE_EQ(sim.blockedSeconds(), double(AltTabWindowList::axTimeout));

    const QList<AltTabEntry> here = AltTabWindowList::entries(true, false, sim);
    EXPECT_EQ(ids(here), (QList<quint32>{101, 102, 0x8001F402, 104, 201, 502, 503, 301}));
}

TEST_F(AltTabWindowListTest, FailedWindowServerCall)
{
    for (const QVariant &answer : {QVariant(), QVariant(QStringLiteral("nope")), QVariant(QVariantList{5, "x"})}) {
        sim.setRawWindowList(answer);
        const QList<AltTabEntry> entries = AltTabWindowList::entries(true, true, sim);
        EXPECT_EQ(ids(entries), (QList<quint32>{101, 102, 0x8001F402, 104, 201, 502, 503}));
        const AltTabWindow &rapor = find(entries, 101)->window;
        EXPECT_EQ(rapor.zIndex, wlMaxZ);
        EXPECT_FALSE(rapor.isOtherSpace);
        EXPECT_EQ(rapor.frame, QRectF(100, 100, 800, 600));
    }
}

TEST_F(AltTabWindowListTest, ScreensOfPointAndRectangle)
{
    const struct
    {
        QPointF mouse;
        std::optional<qint64> screen;
    } pointer[] = {{{700, 450}, 0}, {{2000, 1000}, 1}, {{1440, 10}, 1}, {{0, 900}, 0},
                   {{0, 0}, std::nullopt}, {{-5, 300}, std::nullopt}};
    for (const auto &c : pointer) {
        sim.setMouseLocation(c.mouse);
        EXPECT_EQ(AltTabWindowList::mouseScreenIndex(sim), c.screen) << c.mouse.x() << "," << c.mouse.y();
    }
    EXPECT_FALSE(AltTabWindowList::displayIndex(QRectF(), sim));
    EXPECT_EQ(AltTabWindowList::displayIndex(QRectF(1400, 0, 200, 100), sim), 1);
    EXPECT_EQ(AltTabWindowList::displayIndex(QRectF(1200, 0, 200, 100), sim), 0);
    sim.clearScreens();
    EXPECT_FALSE(AltTabWindowList::displayIndex(QRectF(0, 0, 200, 100), sim));
    EXPECT_FALSE(AltTabWindowList::mouseScreenIndex(sim));
}

TEST_F(AltTabWindowListTest, RaiseCloseAndQuit)
{
    const QList<AltTabEntry> entries = AltTabWindowList::entries(true, true, sim);
    sim.clearActionLog();

    AltTabActions::raise(*find(entries, 102), sim);
    EXPECT_EQ(sim.actionLog(), (QStringList{"minimized 102 false", "main 102 true", "raise 102", "frontmost 500 true",
                                            "activate 500 0"}));
    sim.clearActionLog();
    clock.advance(0.04);
    EXPECT_TRUE(sim.actionLog().isEmpty());
    clock.advance(0.02);
    EXPECT_EQ(sim.actionLog(), QStringList{"raise 102"});
    EXPECT_EQ(sim.windowOrder().front(), 102u);

    // No element: unhide, frontmost and activate, nothing delayed.
    sim.clearActionLog();
    AltTabEntry bare = *find(entries, 201);
    bare.ax = AXElement();
    AltTabActions::raise(bare, sim);
    EXPECT_EQ(sim.actionLog(), (QStringList{"unhide 600", "frontmost 600 true", "activate 600 0"}));
    EXPECT_EQ(clock.pendingCount(), 0u);

    // An application that is gone: nothing.
    sim.clearActionLog();
    AltTabEntry gone = *find(entries, 101);
    gone.window.pid = 4444;
    AltTabActions::raise(gone, sim);
    EXPECT_TRUE(sim.actionLog().isEmpty());

    EXPECT_TRUE(AltTabActions::close(*find(entries, 101), sim));
    EXPECT_FALSE(sim.handleOfNumber(101));
    EXPECT_FALSE(AltTabActions::close(*find(entries, 301), sim));     // no element
    EXPECT_FALSE(AltTabActions::close(*find(entries, 101), sim));     // already closed
    sim.window(*sim.handleOfNumber(502))->hasCloseButton = false;
    EXPECT_FALSE(AltTabActions::close(*find(entries, 502), sim));
    sim.window(*sim.handleOfNumber(201))->closeFails = true;
    EXPECT_FALSE(AltTabActions::close(*find(entries, 201), sim));
    EXPECT_TRUE(sim.handleOfNumber(201));

    sim.clearActionLog();
    AltTabActions::quit(12345, sim);
    EXPECT_TRUE(sim.actionLog().isEmpty());
    sim.app(600)->refusesTermination = true;
    AltTabActions::quit(600, sim);
    EXPECT_TRUE(sim.app(600));
    AltTabActions::quit(500, sim);
    EXPECT_FALSE(sim.app(500));
    EXPECT_EQ(sim.actionLog(), (QStringList{"terminate 600", "terminate 500"}));
}
