// The whole program started beside a running program whose desktop entry names an icon that, in
// the user's own icon theme folder, is a FIFO: the program shows its window, and never opens the
// FIFO (it would wait for a writer for good).
#include "TempHome.h"
#include "XSession.h"

#include <QDir>
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST_F(TempHomeTest, TheProgramStartsBesideAProgramWhoseIconIsAPipe)
{
    TESSARAN_REQUIRE_X11();
    const QString theme = home() + QStringLiteral("/.local/share/icons/Adwaita");
    QStringList pipes;
    for (const QString &size : {QStringLiteral("48x48"), QStringLiteral("64x64")}) {
        QDir().mkpath(theme + QLatin1Char('/') + size + QStringLiteral("/apps"));
        pipes.append(theme + QLatin1Char('/') + size + QStringLiteral("/apps/tessaran-boru-istemci.png"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipes.last()).constData(), 0644), 0);
    }
    writeFile(home() + QStringLiteral("/.local/share/applications/tessaran-boru-istemci.desktop"),
              "[Desktop Entry]\nType=Application\nName=Boru İstemci\nExec=" + QFile::encodeName(XSession::clientProgram()) +
                  "\nIcon=tessaran-boru-istemci\nStartupWMClass=TessaranBoru\n");
    XSession::Client::Options options;
    options.windowClass = QStringLiteral("TessaranBoru");
    options.titles = {QStringLiteral("Boru İstemci")};
    XSession::Client client(options);
    ASSERT_TRUE(client.waitReady());

    QProcessEnvironment xcb;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    xcb.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    const auto app = startApplication({}, xcb);
    ASSERT_TRUE(app->waitForStarted());
    const bool shown = XSession::waitUntil(
        [&] {
            const QList<XSession::WmctrlWindow> windows = XSession::wmctrlWindows();
            return std::any_of(windows.begin(), windows.end(),
                               [&](const XSession::WmctrlWindow &w) { return w.pid == app->processId(); });
        },
        60000);
    // A program stuck opening a FIFO holds it open to read: a writer that does not wait then
    // opens it, which also sets the program free.
    bool stuck = false;
    for (const QString &pipe : std::as_const(pipes)) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            stuck = true;
            ::close(fd);
        }
    }
    EXPECT_TRUE(shown) << app->readAllStandardError().toStdString();
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(endApplication(*app));
}
