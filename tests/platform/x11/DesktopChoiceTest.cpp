// The choice of desktop at start and the --desktop-print flag, on a real session and without one.
#include "TempHome.h"
#include "ScopedLaunchArgs.h"
#include "XSession.h"

#include "platform/Desktop.h"
#include "platform/DesktopChoice.h"
#include "platform/HIDEventSystem.h"
#include "platform/HIDManager.h"
#include "platform/LaunchArgs.h"
#include "platform/x11/X11Desktop.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>

#include <csignal>

namespace {

class DesktopChoiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        DesktopChoice::resetForTests();
    }
    void TearDown() override
    {
        Desktop::setShared(nullptr);
        DesktopChoice::resetForTests();
        TempHomeTest::TearDown();
    }
};

struct PrintedWindow
{
    quint32 id = 0;
    qint64 pid = 0;
    QString app;
    QRect frame;
    bool minimized = false;
    QString title;
};

QList<PrintedWindow> parsePrint(const QStringList &lines, quint32 *active)
{
    // The name may hold blanks: it runs up to the frame's "x,y wxh".
    static const QRegularExpression line(QStringLiteral("^0x([0-9a-f]{8}) (\\d+) (.+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+) ([01]) (.*)$"));
    QList<PrintedWindow> windows;
    for (const QString &text : lines) {
        if (text.startsWith(QLatin1String("etkin: "))) {
            *active = text.mid(7).toUInt(nullptr, 0);
            continue;
        }
        const QRegularExpressionMatch m = line.match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        if (!m.hasMatch())
            continue;
        windows.append({m.captured(1).toUInt(nullptr, 16), m.captured(2).toLongLong(), m.captured(3),
                        QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt()),
                        m.captured(8) == QLatin1String("1"), m.captured(9)});
    }
    return windows;
}

TEST_F(DesktopChoiceTest, PrintListsTheWindowsAsTheJudgesSeeThem)
{
    TESSARAN_REQUIRE_X11();
    // The application's desktop entry names it, found by its window class.
    writeFile(home() + QStringLiteral("/.local/share/applications/org.example.Editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Text Editor\nName[tr]=Metin Düzenleyici\n"
              "Exec=/usr/bin/example-editor %F\nStartupWMClass=ExampleEditor\n");
    XSession::Client editor({.windowClass = QStringLiteral("ExampleEditor"),
                             .titles = {QStringLiteral("Notlar.txt"), QStringLiteral("Liste — 100% bitti %1")}});
    XSession::Client other({.windowClass = QStringLiteral("Baska"), .titles = {QStringLiteral("Öteki")}, .setPid = false});
    ASSERT_TRUE(editor.waitReady());
    ASSERT_TRUE(other.waitReady());
    ASSERT_TRUE(XSession::waitUntil([] { return XSession::wmctrlWindows().size() == 3; }));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(editor.windows()[0])});
    ASSERT_TRUE(XSession::waitUntil(
        [&] { return XSession::windowState(editor.windows()[0]).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }));

    // The window manager places and frames a new window in steps: print once it says each is
    // done (its frame extents set, its WM_STATE the final one: Iconic for the minimized window,
    // Normal and viewable for the others) and every frame then reads the same twice in a row, so
    // the judges and the print see one arrangement.
    QMap<quint32, QRect> lastFrames;
    QString waitingFor;
    const bool settled = XSession::waitUntil([&] {
        QMap<quint32, QRect> frames;
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows()) {
            const QString id = QStringLiteral("0x%1").arg(w.id, 0, 16);
            const QByteArray props = XSession::run(QStringLiteral("xprop"),
                                                   {QStringLiteral("-id"), id, QStringLiteral("WM_STATE"),
                                                    QStringLiteral("_NET_FRAME_EXTENTS")});
            const bool minimized = w.id == editor.windows()[0];
            const bool stateFinal = props.contains(minimized ? "window state: Iconic" : "window state: Normal");
            const bool framed = props.contains("_NET_FRAME_EXTENTS(CARDINAL) =");
            const bool viewable = minimized || XSession::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
                                                   .contains("Map State: IsViewable");
            if (!stateFinal || !framed || !viewable) {
                waitingFor = id + QStringLiteral(": ") + QString::fromUtf8(props);
                return false;
            }
            frames.insert(w.id, XSession::judgedFrame(w.id));
        }
        const bool still = frames.size() == 3 && frames == lastFrames;
        waitingFor = QStringLiteral("%1 windows, frames still moving").arg(frames.size());
        lastFrames = frames;
        return still;
    });
    ASSERT_TRUE(settled) << waitingFor.toStdString();

    const ProgramRun run = runApplication({QStringLiteral("--desktop-print")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    quint32 active = 0;
    const QList<PrintedWindow> printed = parsePrint(run.lines, &active);
    ASSERT_EQ(printed.size(), 3);
    QList<quint32> order;
    for (const PrintedWindow &w : printed)
        order.append(w.id);
    EXPECT_EQ(order, XSession::stackingFrontToBack());
    EXPECT_EQ(active, XSession::activeWindow());
    for (const XSession::WmctrlWindow &judged : XSession::wmctrlWindows()) {
        const auto it = std::find_if(printed.begin(), printed.end(), [&](const PrintedWindow &w) { return w.id == judged.id; });
        ASSERT_NE(it, printed.end());
        SCOPED_TRACE(QStringLiteral("window 0x%1").arg(judged.id, 0, 16).toStdString());
        EXPECT_EQ(it->title, judged.title);
        EXPECT_EQ(it->frame, XSession::judgedFrame(judged.id));
        EXPECT_EQ(it->pid, judged.pid != 0 ? judged.pid : other.pid());
        EXPECT_EQ(it->minimized, judged.id == editor.windows()[0]);
        EXPECT_EQ(it->app, judged.id == other.windows()[0] ? QStringLiteral("Baska") : QStringLiteral("Metin Düzenleyici"));
    }
}

// Xt and Xlib clients set a title beyond Latin-1 as COMPOUND_TEXT and one within it as STRING;
// xmessage does either by its locale's text. The print shows each as xprop, in a UTF-8 locale,
// reads it back, also a title longer than one read (cut where an escape had begun).
TEST_F(DesktopChoiceTest, PrintReadsTheTitlesOfXtClientsInTheirEncodings)
{
    TESSARAN_REQUIRE_X11();
    // Each "あ" comes after an escape to JIS X 0208 (ESC $ ( B), each "a" after one back to ASCII
    // (ESC ( B): ten bytes a pair, so the read of 4096 bytes ends two bytes into an escape, well
    // short of the title's length bound.
    QString longTitle = QStringLiteral("abcd");
    for (int i = 0; i < 1000; ++i)
        longTitle += QStringLiteral("あa");
    struct Case
    {
        const char *instance;
        QString title;
        const char *type;
    };
    const QList<Case> cases{
        {"kt-bilesik", QStringLiteral("Çalışma ğüş İş Αθήνα Привет"), "COMPOUND_TEXT"},
        {"kt-latin", QStringLiteral("Çöp Ümit"), "STRING"},
        {"kt-uzun", longTitle, "COMPOUND_TEXT"},
    };
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    std::vector<std::unique_ptr<QProcess>> clients;
    QMap<quint32, const Case *> windows;
    for (const Case &c : cases) {
        auto client = std::make_unique<QProcess>();
        client->setProcessEnvironment(utf8);
        client->start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QString::fromLatin1(c.instance),
                                                   QStringLiteral("-title"), c.title, QStringLiteral("metin")});
        ASSERT_TRUE(client->waitForStarted());
        clients.push_back(std::move(client));
        quint32 id = 0;
        ASSERT_TRUE(XSession::waitUntil([&] {
            id = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"),
                                                           QString::fromLatin1(c.instance)})
                     .split('\n')
                     .value(0)
                     .toUInt();
            const QList<XSession::WmctrlWindow> managed = XSession::wmctrlWindows();
            return id != 0
                && std::any_of(managed.begin(), managed.end(), [&](const XSession::WmctrlWindow &w) { return w.id == id; });
        })) << c.instance;
        // The judge: xprop names the property's type and decodes it as the X libraries do.
        const QString judged = QString::fromUtf8(XSession::run(
            QStringLiteral("env"), {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("xprop"), QStringLiteral("-id"),
                                    QString::number(id), QStringLiteral("WM_NAME")}));
        ASSERT_TRUE(judged.startsWith(QStringLiteral("WM_NAME(%1) = \"%2").arg(QLatin1String(c.type), c.title.left(40))))
            << judged.toStdString();
        windows.insert(id, &c);
    }

    const ProgramRun run = runApplication({QStringLiteral("--desktop-print")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    quint32 active = 0;
    int seen = 0;
    for (const PrintedWindow &w : parsePrint(run.lines, &active)) {
        const Case *c = windows.value(w.id);
        if (!c)
            continue;
        ++seen;
        SCOPED_TRACE(c->instance);
        if (c->title == longTitle) {
            // Cut to a bound, never ending in the remains of an escape.
            EXPECT_TRUE(c->title.startsWith(w.title)) << w.title.right(8).toStdString();
            EXPECT_GE(w.title.size(), 800);
        } else {
            EXPECT_EQ(w.title.toStdString(), c->title.toStdString());
        }
    }
    EXPECT_EQ(seen, cases.size());
    for (const auto &client : clients) {
        client->kill();
        client->waitForFinished();
    }
}

// libX11 converts only the older clients' encoding: the print loads it when a title is in it,
// not for a desktop of Latin-1 titles (by the loader's own account, LD_DEBUG).
TEST_F(DesktopChoiceTest, PrintLoadsTheOlderEncodingsLibraryOnlyForATitleInIt)
{
    TESSARAN_REQUIRE_X11();
    QProcessEnvironment loads;
    loads.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    loads.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const auto printWith = [&](const char *instance, const QString &title) {
        QProcess client;
        client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        client.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QString::fromLatin1(instance),
                                                  QStringLiteral("-title"), title, QStringLiteral("metin")});
        EXPECT_TRUE(client.waitForStarted());
        EXPECT_TRUE(XSession::waitUntil([&] {
            const quint32 id = XSession::run(QStringLiteral("xdotool"),
                                             {QStringLiteral("search"), QStringLiteral("--classname"),
                                              QString::fromLatin1(instance)})
                                   .split('\n')
                                   .value(0)
                                   .toUInt();
            const QList<XSession::WmctrlWindow> managed = XSession::wmctrlWindows();
            return id != 0 && std::any_of(managed.begin(), managed.end(),
                                          [&](const XSession::WmctrlWindow &w) { return w.id == id; });
        })) << instance;
        const ProgramRun run = runApplication({QStringLiteral("--desktop-print")}, 60000, loads);
        client.kill();
        client.waitForFinished();
        return run;
    };
    const ProgramRun latin = printWith("kt-latin", QStringLiteral("Çöp Ümit"));
    ASSERT_EQ(latin.status, 0) << latin.errors.toStdString();
    EXPECT_TRUE(std::any_of(latin.lines.begin(), latin.lines.end(),
                            [](const QString &line) { return line.endsWith(QStringLiteral(" Çöp Ümit")); }));
    ASSERT_TRUE(latin.errors.contains(QStringLiteral("libTessaranX11.so"))) << "no account of the loading";
    EXPECT_FALSE(latin.errors.contains(QStringLiteral("libX11.so")));

    const ProgramRun compound = printWith("kt-bilesik", QStringLiteral("Αθήνα Привет"));
    ASSERT_EQ(compound.status, 0) << compound.errors.toStdString();
    EXPECT_TRUE(std::any_of(compound.lines.begin(), compound.lines.end(), [](const QString &line) {
        return line.endsWith(QStringLiteral(" Αθήνα Привет"));
    }));
    EXPECT_TRUE(compound.errors.contains(QStringLiteral("libX11.so")));
}

TEST_F(DesktopChoiceTest, RealWhenTheWindowManagerAnnouncesItselfSimulatedOtherwise)
{
    TESSARAN_REQUIRE_X11();
    ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--desktop"), QStringLiteral("sim")});
    DesktopChoice::Result forced = DesktopChoice::chooseAtStart();
    EXPECT_EQ(forced.kind, DesktopChoice::Kind::simulated);
    EXPECT_FALSE(DesktopChoice::showsSimulationNotice()); // asked for: no notice
    EXPECT_EQ(runApplication({QStringLiteral("--desktop-print"), QStringLiteral("--desktop"), QStringLiteral("sim")}).status, 1);

    DesktopChoice::resetForTests();
    launch.set({QStringLiteral("Tessaran")});
    EXPECT_EQ(DesktopChoice::chooseAtStart().kind, DesktopChoice::Kind::real);
    EXPECT_TRUE(qobject_cast<X11Desktop *>(&Desktop::shared()));
    EXPECT_FALSE(DesktopChoice::showsSimulationNotice());
    // The session's pointing devices with it: the mouse page lists them and sets their speed.
    EXPECT_FALSE(HIDSystem::shared().isSimulated());
    EXPECT_FALSE(HIDEventSystem::shared().isSimulated());
    Desktop::setShared(nullptr);

    // The window manager goes away: its check window with it.
    ::kill(pid_t(XSession::windowManagerPid()), SIGTERM);
    ASSERT_TRUE(XSession::waitUntil([] {
        QString why;
        return !X11Desktop::open(&why);
    }));
    const ProgramRun run = runApplication({QStringLiteral("--desktop-print")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("pencere yöneticisi"))) << run.errors.toStdString();
    EXPECT_TRUE(run.lines.isEmpty());
}

TEST_F(DesktopChoiceTest, NoDisplaySimulatesWithTheNotice)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran")});
    const DesktopChoice::Result result = DesktopChoice::chooseAtStart();
    EXPECT_EQ(result.kind, DesktopChoice::Kind::simulated);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_TRUE(DesktopChoice::showsSimulationNotice());
    EXPECT_EQ(QString::fromUtf8(DesktopChoice::simulationNotice),
              QStringLiteral("Bu oturumda pencere yöneticisi bulunamadı; pencereler simüle ediliyor."));
    EXPECT_FALSE(qobject_cast<X11Desktop *>(&Desktop::shared()));
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

} // namespace
