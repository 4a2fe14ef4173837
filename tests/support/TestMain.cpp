// The one main of every test executable: a Qt application object for the engines (a widget
// application on the offscreen platform for view suites), a process-wide temporary home, so no
// test can reach the real one, and a seal from what the host has installed (TempHome.h).
#include "TempHome.h"

#include "XSession.h"

#include "platform/Defaults.h"
#include "platform/FileSystem.h"

#include <QTemporaryDir>

#ifdef TESSARAN_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TESSARAN_TEST_QGUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gmock/gmock.h>

namespace {
QString g_processHome;
} // namespace

QString TestSupport::processHome()
{
    return g_processHome;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir host;
    TestSupport::sealFromHost(host.path());
    QTemporaryDir home;
    g_processHome = home.path();
    qputenv("HOME", QFile::encodeName(g_processHome));
    TestSupport::pointXdgAt(g_processHome, g_processHome + QStringLiteral("/run"));
    FileSystem::setHomeFolder(g_processHome);
    TestSupport::isolateApplications(g_processHome);
    TestSupport::sealTools(g_processHome + QStringLiteral("/root"));
#ifdef TESSARAN_TEST_GUI
    // Pages as users see them: on a private X server with the system's fonts. Without a server
    // the platform stays offscreen and the tests that ask for X11 skip (PageAudit.h).
    if (qgetenv("TESSARAN_TEST_PLATFORM") == "xcb" && XSession::start() == XSession::State::Running)
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    Defaults::resetStandard();
    return rc;
}
