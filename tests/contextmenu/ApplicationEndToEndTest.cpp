// The built application on a temporary home, driven from outside as the Finder extension would.
#include "QtPrint.h"
#include "TempHome.h"
#include "platform/CommandChannel.h"
#include "shared/ContextCommand.h"
#include "shared/ContextMenuConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <unistd.h>

namespace {

class ApplicationEndToEndTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        stopApp();
        TempHomeTest::TearDown();
    }

    QString support() const { return home() + QStringLiteral("/Library/Application Support/Tessaran"); }
    QString socketPath() const { return support() + QStringLiteral("/run/commands.sock"); }
    static QString bundle() { return QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        return env;
    }

    static bool waitFor(const std::function<bool()> &done, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            ::usleep(20000);
        return done();
    }

    void startApp()
    {
        m_app.setProcessEnvironment(environment());
        m_app.setProgram(bundle() + QStringLiteral("/Contents/MacOS/Tessaran"));
        m_app.setArguments({QStringLiteral("--log-commands")});
        m_app.start();
        ASSERT_TRUE(m_app.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return QFile::exists(socketPath()); })) << "no command channel";
    }

    // Ends the application and returns what it wrote to standard error.
    QString stopApp()
    {
        if (m_app.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
            if (!m_app.waitForFinished(10000)) {
                m_app.kill();
                m_app.waitForFinished(5000);
            }
        }
        m_stderr += QString::fromUtf8(m_app.readAllStandardError());
        return m_stderr;
    }

    QString token() const
    {
        QFile f(support() + QStringLiteral("/session-token"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QProcess m_app;
    QString m_stderr;
};

TEST_F(ApplicationEndToEndTest, WritesTheConfigurationAndRefusesCommandsFromOtherPrograms)
{
    startApp();
    ASSERT_TRUE(waitFor([this] { return QFile::exists(support() + QStringLiteral("/ContextMenu.json")); }));
    const ContextMenuConfig config = ContextMenuConfig::load(support() + QStringLiteral("/ContextMenu.json"));
    EXPECT_TRUE(config.enabled);
    EXPECT_FALSE(config.newEntries.isEmpty());
    EXPECT_EQ(token().size(), 64);

    // This test program holds the right token but is not the extension.
    const QString target = scratch() + QStringLiteral("/ziel");
    QDir().mkpath(target);
    const QString url = ContextCommand::makeNew(QStringLiteral("txt"), target).urlText(token());
    EXPECT_FALSE(CommandChannel::send(url, socketPath()));
    const QString log = stopApp();
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// REDDEDİLDİ new \u2014 gönderen uzantı değil: ")))
        << log.toStdString();
    // The token never reaches the log.
    EXPECT_FALSE(log.contains(token())) << log.toStdString();
}

} // namespace
