#include "../support/TempHome.h"
#include "../support/TestWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The demo flags on the real executable: the lines on standard error, and the process goes on
// running (the demo never ends it).
class AltTabDemoRunTest : public TempHomeTest
{
protected:
    QByteArray runUntil(const QStringList &arguments, const QByteArray &lastLine)
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran"));
        app.setArguments(arguments);
        app.start();
        EXPECT_TRUE(app.waitForStarted(10000));
        QByteArray errors;
        TestWait::stepUntil(
            [&] {
                app.waitForReadyRead(200);
                errors += app.readAllStandardError();
            },
            [&] { return errors.contains(lastLine) || app.state() != QProcess::Running; }, 20000);
        running = app.state() == QProcess::Running;
        app.terminate();
        if (!app.waitForFinished(10000)) {
            app.kill();
            app.waitForFinished(5000);
        }
        return errors;
    }

    bool running = false;
};

TEST_F(AltTabDemoRunTest, SampleWindowsStepAndClose)
{
    const QByteArray errors =
        runUntil({QStringLiteral("--alttab-demo"), QStringLiteral("--alttab-demo-next"), QStringLiteral("0.2"),
                  QStringLiteral("--alttab-demo-close"), QStringLiteral("0.4")},
                 "alttab-demo: ilerlet\n");
    const qsizetype shown = errors.indexOf("alttab-demo pencere: ");
    ASSERT_GE(shown, 0) << errors.constData();
    EXPECT_TRUE(errors.mid(shown).startsWith("alttab-demo pencere: "));
    EXPECT_TRUE(errors.contains(" (9 pencere)\n"));
    EXPECT_FALSE(errors.contains("alttab-demo pencere: -1 "));
    EXPECT_GT(errors.indexOf("alttab-demo: ilerlet\n"), shown);
    EXPECT_TRUE(running);
}

TEST_F(AltTabDemoRunTest, RealScenarioWithoutWindows)
{
    const QByteArray errors = runUntil({QStringLiteral("--alttab-demo"), QStringLiteral("real")}, "pencere yok\n");
    EXPECT_TRUE(errors.contains("alttab-demo: pencere yok\n")) << errors.constData();
    EXPECT_FALSE(errors.contains("alttab-demo pencere: "));
    EXPECT_TRUE(running);
}
