#include "TempHome.h"
#include "TestWait.h"

#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

void TempHomeTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path() + QStringLiteral("/home");
    m_root = m_dir.path() + QStringLiteral("/root");
    QDir().mkpath(m_home);
    QDir().mkpath(m_root);
    m_runtime = m_dir.path() + QStringLiteral("/run");
    qputenv("HOME", QFile::encodeName(m_home));
    TestSupport::pointXdgAt(m_home, m_runtime);
    FileSystem::setHomeFolder(m_home);
    FileSystem::setSystemRoot(m_root);
    Defaults::resetStandard();
    LaunchArgs::set({QStringLiteral("Tessaran")});
    ToolPaths::reset();
    Dispatch::setMain(nullptr);
    AccessibilityTrust::reset();
    SystemInfo::reset();
    TestSupport::isolateApplications(m_dir.path());
}

void TestSupport::isolateApplications(const QString &base)
{
    XdgDirs dirs;
    dirs.dataHome = base + QStringLiteral("/home/.local/share");
    dirs.dataDirs = {base + QStringLiteral("/root/usr/share")};
    dirs.configHome = base + QStringLiteral("/home/.config");
    dirs.configDirs = {base + QStringLiteral("/root/etc/xdg")};
    XdgDirs::setOverride(dirs);
}

void TestSupport::pointXdgAt(const QString &home, const QString &runtime)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

void TempHomeTest::TearDown()
{
    Defaults::resetStandard();
    Dispatch::setMain(nullptr);
    FileSystem::setSystemRoot({});
    const QString processHome = TestSupport::processHome();
    qputenv("HOME", QFile::encodeName(processHome));
    TestSupport::pointXdgAt(processHome, processHome + QStringLiteral("/run"));
    FileSystem::setHomeFolder(processHome);
    TestSupport::isolateApplications(processHome);
}

QString TempHomeTest::writeFile(const QString &path, const QByteArray &bytes, int mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QFile::setPermissions(path, QFileDevice::Permissions());
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    return path;
}

std::unique_ptr<QProcess> TempHomeTest::startApplication(const QStringList &arguments,
                                                         const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(environment);
    process->setProcessEnvironment(env);
    process->start(m_application.isEmpty() ? QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran")
                                           : m_application,
                   arguments);
    return process;
}

bool TempHomeTest::endApplication(QProcess &process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (process.waitForFinished(timeoutMs))
        return process.exitStatus() == QProcess::NormalExit;
    process.kill();
    process.waitForFinished(5000);
    return false;
}

bool TempHomeTest::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // Waiting in an event loop lets a started program's pipes drain, so it never blocks on them.
    const auto turn = [] {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return TestWait::stepUntil(turn, done, timeoutMs);
}

TempHomeTest::ProgramRun TempHomeTest::runApplication(const QStringList &arguments, int timeoutMs,
                                                      const QProcessEnvironment &extra)
{
    const std::unique_ptr<QProcess> process = startApplication(arguments, extra);
    EXPECT_TRUE(process->waitForFinished(timeoutMs));
    ProgramRun run;
    run.status = process->exitCode();
    run.lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process->readAllStandardError());
    return run;
}

QString TempHomeTest::writeScript(const QString &path, const QByteArray &body)
{
    // Written beside and renamed over: a script still running from the last write keeps its own
    // file, where opening it for writing would fail ("text file busy").
    const QString fresh = writeFile(path + QStringLiteral(".new"), "#!/bin/sh\n" + body, 0755);
    EXPECT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
    return path;
}
