// The dead keys of an installed layout typed through XTEST on a private Xvfb whose keymap is our
// Turkish Q, into xterm (libX11's input method) and a Qt program (libxkbcommon's Compose), each
// reading the user's ~/.XCompose with the locale's table included, as on a desktop.
#include "TempHome.h"
#include "XSession.h"
#include "platform/AppPaths.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutXkb.h"

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// Key codes of the server's evdev keymap.
constexpr quint8 kShift = 50, kAltGr = 108, kSpace = 65, kReturn = 36;
constexpr quint8 kKey3 = 12, kKeyT = 28, kKeyA = 38, kKeyI = 31, kKeyAD11 = 34, kKeyAC10 = 47;

// Presses keys as a keyboard would, through XTEST; each chord's modifier is held around its key.
class Keyboard
{
public:
    Keyboard() : m_conn(xcb_connect(XSession::display().toLatin1().constData(), nullptr)) {}
    ~Keyboard() { xcb_disconnect(m_conn); }
    void tap(quint8 key, quint8 modifier = 0)
    {
        if (modifier)
            send(XCB_KEY_PRESS, modifier);
        send(XCB_KEY_PRESS, key);
        send(XCB_KEY_RELEASE, key);
        if (modifier)
            send(XCB_KEY_RELEASE, modifier);
        // A round trip, so the server has them before the next chord.
        free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

private:
    void send(quint8 type, quint8 key)
    {
        xcb_test_fake_input(m_conn, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_connection_t *m_conn;
};

// ¨ Space, ´ Space, ¨ t, ^ a, ´ ı and Return on Turkish Q.
void typeDeadKeys()
{
    Keyboard keyboard;
    keyboard.tap(kKeyAD11, kAltGr);
    keyboard.tap(kSpace);
    keyboard.tap(kKeyAC10, kAltGr);
    keyboard.tap(kSpace);
    keyboard.tap(kKeyAD11, kAltGr);
    keyboard.tap(kKeyT);
    keyboard.tap(kKey3, kShift);
    keyboard.tap(kKeyA);
    keyboard.tap(kKeyAC10, kAltGr);
    keyboard.tap(kKeyI);
    keyboard.tap(kReturn);
}

// What the layouts' tables say for the keys above.
const QString kTyped = QString::fromUtf8("¨´¨tâí");

class WinKeysComposeTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11();
        root = AppPaths::configHome() + QStringLiteral("/xkb");
        ASSERT_EQ(WinLayoutXkb::install(root, {.altGr = AltGrMode::rightOptionOnly}, {home() + QStringLiteral("/.XCompose")}),
                  std::nullopt);
        // Our layout as the server's keymap, compiled from the user's folder.
        int status = -1;
        const QString load = QStringLiteral("setxkbmap -I'%1' -layout tessaran -variant turkishQ -print | "
                                            "xkbcomp -w0 -I'%1' - \"$DISPLAY\"")
                                 .arg(root);
        XSession::run(QStringLiteral("sh"), {QStringLiteral("-c"), load}, &status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override
    {
        XSession::run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        TempHomeTest::TearDown();
    }
    // A desktop program's surroundings: the test's home, a UTF-8 locale, no input method server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        for (const char *name : {"XCOMPOSEFILE", "XMODIFIERS", "QT_IM_MODULE", "GTK_IM_MODULE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    // Brings the window to the front with the keyboard's focus.
    static bool focus(quint32 window)
    {
        int status = -1;
        XSession::run(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}, &status);
        return status == 0 && waitUntil([window] { return XSession::activeWindow() == window; }, 20000);
    }
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString root;
};

TEST_F(WinKeysComposeTest, XtermTypesWhatTheLayoutsTablesSay)
{
    const QString xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
    if (xterm.isEmpty())
        GTEST_SKIP() << "xterm is not installed";
    const QString out = home() + QStringLiteral("/typed.txt");
    QProcess terminal;
    terminal.setProcessEnvironment(environment());
    terminal.start(xterm, {QStringLiteral("-title"), QStringLiteral("compose-xterm"), QStringLiteral("-e"),
                           QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("cat > '%1'").arg(out)});
    ASSERT_TRUE(terminal.waitForStarted(30000));
    quint32 window = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
                if (w.title == QStringLiteral("compose-xterm"))
                    window = w.id;
            return window != 0 && QFile::exists(out);
        },
        30000));
    ASSERT_TRUE(focus(window));
    typeDeadKeys();
    QString typed;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile file(out);
            typed = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            return typed.endsWith(QLatin1Char('\n'));
        },
        20000));
    EXPECT_EQ(typed, kTyped + QLatin1Char('\n'));
    stop(terminal);
}

TEST_F(WinKeysComposeTest, AQtProgramTypesWhatTheLayoutsTablesSay)
{
    QProcess typist;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.xkb.compose=true"));
    typist.setProcessEnvironment(env);
    typist.start(XSession::typistProgram(), {QStringLiteral("compose-qt")});
    ASSERT_TRUE(typist.waitForStarted(30000));
    QByteArray output;
    quint32 window = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += typist.readAllStandardOutput();
            for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
                if (w.title == QStringLiteral("compose-qt"))
                    window = w.id;
            return window != 0;
        },
        30000));
    ASSERT_TRUE(focus(window));
    // Keys that come before Qt gave the line its focus pass the input method by.
    ASSERT_TRUE(waitUntil(
        [&] {
            output += typist.readAllStandardOutput();
            return output.contains("focused\n");
        },
        20000));
    typeDeadKeys();
    EXPECT_TRUE(waitUntil(
        [&] {
            output += typist.readAllStandardOutput();
            return output.contains("typed ") && output.endsWith('\n');
        },
        20000));
    const qsizetype at = output.indexOf("typed ");
    EXPECT_EQ(at < 0 ? QString() : QString::fromUtf8(output.mid(at + 6)).chopped(1), kTyped)
        << output.constData() << typist.readAllStandardError().constData();
    stop(typist);
}

} // namespace
