// The tray icon in a real system tray (trayer, XEmbed), judged by xwininfo and xprop: started
// before the tray, as at login, the icon comes when the tray does, and again when it restarts.
#include "TempHome.h"
#include "XSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>

namespace {

class TrayX11Test : public TempHomeTest
{
protected:
    void TearDown() override
    {
        if (m_tray)
            stopTray();
        if (m_app)
            endApplication(*m_app);
        TempHomeTest::TearDown();
    }

    void startTray()
    {
        m_tray = std::make_unique<QProcess>();
        m_tray->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                 QStringLiteral("--widthtype"), QStringLiteral("request")});
        ASSERT_TRUE(m_tray->waitForStarted());
    }

    void stopTray()
    {
        ::kill(pid_t(m_tray->processId()), SIGTERM);
        m_tray->waitForFinished();
        m_tray.reset();
    }

    // Windows inside the tray's top-level windows that the program made and the tray shows.
    QList<quint32> iconsInTray() const
    {
        QList<quint32> icons;
        if (!m_tray || !m_app)
            return icons;
        const QByteArray tops =
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                      QString::number(m_tray->processId())});
        static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "),
                                              QRegularExpression::MultilineOption);
        for (const QByteArray &top : tops.split('\n')) {
            if (top.trimmed().isEmpty())
                continue;
            const QString tree = QString::fromUtf8(
                XSession::run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"),
                                                           QString::fromLatin1(top.trimmed())}));
            for (const QRegularExpressionMatch &m : child.globalMatch(tree)) {
                const QString id = m.captured(1);
                const QString pid = QString::fromUtf8(XSession::run(
                    QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")}));
                if (pid.trimmed() != QStringLiteral("_NET_WM_PID(CARDINAL) = %1").arg(m_app->processId()))
                    continue;
                const QString info =
                    QString::fromUtf8(XSession::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
                if (info.contains(QStringLiteral("Map State: IsViewable")))
                    icons.append(id.toUInt(nullptr, 16));
            }
        }
        return icons;
    }

    std::unique_ptr<QProcess> m_app;
    std::unique_ptr<QProcess> m_tray;
};

TEST_F(TrayX11Test, IconComesWhenTheTrayDoesAndAgainWhenItRestarts)
{
    TESSARAN_REQUIRE_X11();
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "trayer is not installed";

    // No tray yet: the program starts on the session's display (Qt's xcb platform, no D-Bus tray).
    QProcessEnvironment xcb;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    xcb.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_app = startApplication({}, xcb);
    ASSERT_TRUE(m_app->waitForStarted());
    // Its main window is shown after the tray icon was set up.
    ASSERT_TRUE(XSession::waitUntil([&] {
        const QList<XSession::WmctrlWindow> windows = XSession::wmctrlWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [&](const XSession::WmctrlWindow &w) { return w.pid == m_app->processId(); });
    })) << m_app->readAllStandardError().toStdString();

    startTray();
    ASSERT_TRUE(XSession::waitUntil([&] { return iconsInTray().size() == 1; }))
        << m_app->readAllStandardError().toStdString();

    // The tray ends and another takes its place: the icon goes into the new one.
    stopTray();
    startTray();
    ASSERT_TRUE(XSession::waitUntil([&] { return iconsInTray().size() == 1; }))
        << m_app->readAllStandardError().toStdString();
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

} // namespace
