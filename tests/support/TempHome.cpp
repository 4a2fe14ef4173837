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
#include <QStandardPaths>
#include <QTimer>
#include <QHash>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The host programs the tests run by name themselves: shells and the utilities their scripts use,
// the X11 rig (server, window managers and their helpers, session bus) and the real tools that
// judge our output. Nothing the product looks for on PATH belongs here: no file manager, terminal,
// settings program, package or container tool, language toolchain or gsettings.
const char *const kSystemTools[] = {
    // Shells and the utilities of the tests' scripts.
    "sh", "dash", "bash", "zsh", "env", "cat", "cp", "mv", "rm", "ln", "ls", "mkdir", "rmdir", "touch", "chmod",
    "chown", "stat", "readlink", "realpath", "dirname", "basename", "mktemp", "mkfifo", "sleep", "echo", "printf",
    "true", "false", "test", "[", "head", "tail", "wc", "sort", "uniq", "tr", "cut", "tee", "seq", "yes", "od",
    "dd", "du", "df", "truncate", "date", "id", "whoami", "pwd", "sync", "timeout", "nice", "nohup", "nproc",
    "md5sum", "sha256sum", "cmp", "diff", "sed", "grep", "awk", "find", "xargs", "tar", "gzip", "unzip", "ed",
    "kill", "ps", "pgrep", "setsid", "setpriv", "flock", "ss", "stdbuf",
    // Volumes and the file engine's judges.
    "mount", "umount", "findmnt", "mkfs.vfat", "mkfs.ext4", "fusefat", "fusermount", "fusermount3",
    "getfattr", "setfattr", "strace",
    // The X11 rig and its judges.
    "Xvfb", "xauth", "xkbcomp", "setxkbmap", "xkbcli", "openbox", "obxprop", "icewm", "icewmbg", "icesh",
    "icewmhint", "fluxbox", "fluxbox-remote", "fluxbox-update_configs", "fbsetroot", "wmctrl", "xdotool",
    "xprop", "xwininfo", "xdpyinfo", "xev", "xmessage", "wish", "trayer", "dbus-daemon", "dbus-launch",
    "dbus-send", "dbus-run-session", "xinput", "xcompmgr",
    // Judges of what the product writes and installs.
    "readelf", "xmllint", "desktop-file-validate", "appstreamcli", "pngcheck", "rsvg-convert", "sqlite3",
};

// What the process was started with, kept before the seal replaces or removes it.
QHash<QByteArray, QByteArray> &hostVariables()
{
    static QHash<QByteArray, QByteArray> saved;
    return saved;
}

QString &systemToolsFolder()
{
    static QString folder;
    return folder;
}

// The host's shared MIME database, linked under a data folder of the tests' own: file types are
// the system's, nothing else of its data folders is.
QString &systemDataFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void TestSupport::sealFromHost(const QString &base)
{
    // The desktop session the tests may run in: its desktop name, its terminal, its display and
    // buses would reach the product's choices.
    const char *const sealed[] = {"PATH", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP",
                                  "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "TERMINAL", "DISPLAY",
                                  "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SSH_AUTH_SOCK", "ICEWM_PRIVCFG"};
    for (const char *name : sealed) {
        if (qEnvironmentVariableIsSet(name))
            hostVariables().insert(name, qgetenv(name));
        // A display is kept only when it is a test's own private server (XSession.cpp).
        const bool testDisplay = qstrcmp(name, "DISPLAY") == 0 && !qEnvironmentVariableIsEmpty("DISPLAY")
                                 && qgetenv("DISPLAY") == qgetenv("TESSARAN_TEST_DISPLAY");
        if (qstrcmp(name, "PATH") != 0 && !testDisplay)
            qunsetenv(name);
    }

    QStringList hostPath = QString::fromLocal8Bit(hostVariable("PATH")).split(u':', Qt::SkipEmptyParts);
    // mkfs and friends live in the administrator's folders, which a user's PATH may leave out.
    hostPath << QStringLiteral("/usr/local/bin") << QStringLiteral("/usr/bin") << QStringLiteral("/bin")
             << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin");
    const QString tools = base + QStringLiteral("/tools");
    QDir().mkpath(tools);
    for (const char *name : kSystemTools) {
        for (const QString &folder : hostPath) {
            if (!folder.startsWith(u'/') || folder.startsWith(base))
                continue;
            const QByteArray found = QFile::encodeName(folder + u'/' + QLatin1String(name));
            if (::access(found.constData(), X_OK) == 0) {
                [[maybe_unused]] const int linked =
                    ::symlink(found.constData(), QFile::encodeName(tools + u'/' + QLatin1String(name)).constData());
                break;
            }
        }
    }
    systemToolsFolder() = tools;

    const QString data = base + QStringLiteral("/share");
    QDir().mkpath(data);
    const QByteArray hostData = hostVariable("XDG_DATA_DIRS");
    QStringList dataDirs = QString::fromLocal8Bit(hostData).split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &folder : dataDirs) {
        if (QFileInfo(folder + QStringLiteral("/mime/mime.cache")).isFile()) {
            [[maybe_unused]] const int linked = ::symlink(QFile::encodeName(folder + QStringLiteral("/mime")).constData(),
                                                          QFile::encodeName(data + QStringLiteral("/mime")).constData());
            break;
        }
    }
    systemDataFolder() = data;

    qputenv("PATH", sealedPath());
}

QString TestSupport::systemTools()
{
    return systemToolsFolder();
}

QByteArray TestSupport::sealedPath(const QStringList &folders)
{
    QStringList path = folders;
    path.append(systemToolsFolder());
    return QFile::encodeName(path.join(u':'));
}

QByteArray TestSupport::hostVariable(const char *name)
{
    return hostVariables().value(name);
}

QString TestSupport::hostProgram(const QString &name)
{
    const QStringList path = QString::fromLocal8Bit(hostVariable("PATH")).split(u':', Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(name, path.isEmpty() ? QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/bin")} : path);
}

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
    TestSupport::sealTools(m_root);
    Dispatch::setMain(nullptr);
    AccessibilityTrust::reset();
    SystemInfo::reset();
    TestSupport::isolateApplications(m_dir.path());
    QDir().mkpath(programs());
    qputenv("PATH", TestSupport::sealedPath({programs()}));
}

void TestSupport::sealTools(const QString &root)
{
    ToolPaths::reset();
    // The tools that answer what the host has installed or runs: packages, Flatpak, services,
    // volumes, the user's git and agent, Homebrew, the developer tools, the desktop's settings. (tccutil and the other
    // macOS programs have no Linux counterpart to reach.)
    for (const char *name : {"systemctl", "apt-get", "apt-cache", "flatpak", "udisksctl", "pkexec", "git", "ssh-add",
                             "brew", "brew-local", "brew-linux", "java_home", "xcode-select", "xcrun", "xcodebuild",
                             "open", "gsettings", "xfconf-query", "caja-actions-config-tool"})
        ToolPaths::set(QLatin1String(name), root + ToolPaths::path(QLatin1String(name)));
}

void TestSupport::isolateApplications(const QString &base)
{
    XdgDirs dirs;
    dirs.dataHome = base + QStringLiteral("/home/.local/share");
    dirs.dataDirs = {base + QStringLiteral("/root/usr/share")};
    dirs.configHome = base + QStringLiteral("/home/.config");
    dirs.configDirs = {base + QStringLiteral("/root/etc/xdg")};
    XdgDirs::setOverride(dirs);
    // The same for what reads the environment: Qt's own lookups and the programs a test starts.
    QStringList data = dirs.dataDirs;
    if (!systemDataFolder().isEmpty())
        data.append(systemDataFolder());
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.join(u':')));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dirs.configDirs.join(u':')));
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
    TestSupport::sealTools(processHome + QStringLiteral("/root"));
    qputenv("PATH", TestSupport::sealedPath());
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
