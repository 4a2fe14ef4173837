#include "app/CommandSender.h"

#include "../support/TempHome.h"
#include "../support/TestWait.h"
#include "platform/CodeIdentity.h"
#include "platform/CommandChannel.h"
#include "platform/Process.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Started as a copy of this test program inside a fake extension bundle, the program only sends
// one URL through the channel, the way the extension will, and ends.
const bool g_senderTestClientMode = [] {
    const QByteArray url = qgetenv("TESSARAN_TEST_SEND_URL");
    if (url.isEmpty())
        return false;
    // The receiver answers after hashing this whole test program, which a loaded machine can take
    // longer than the extension's three seconds to do.
    const auto error = CommandChannel::send(QString::fromUtf8(url),
                                            QString::fromUtf8(qgetenv("TESSARAN_TEST_SOCKET")), 30000);
    std::_Exit(error ? 3 : 0);
}();

// A program stopped right after exec: its identity can be read while none of its code runs.
// Unless `staysTraced`, the tracer lets go and leaves it stopped, as an untraced process.
class SenderTestStoppedProcess
{
public:
    explicit SenderTestStoppedProcess(const QString &program, std::optional<uid_t> asUser = std::nullopt,
                                      bool staysTraced = false, const char *environment = nullptr)
    {
        const QByteArray path = QFile::encodeName(program);
        char *argv[] = {const_cast<char *>(path.constData()), nullptr};
        char *envp[] = {const_cast<char *>(environment), nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            if (asUser && (::setgid(*asUser) != 0 || ::setuid(*asUser) != 0))
                ::_exit(126);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            if (environment)
                ::execve(path.constData(), argv, envp);
            else
                ::execv(path.constData(), argv);
            ::_exit(127);
        }
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid && WIFSTOPPED(status)) {
            if (!staysTraced)
                ::ptrace(PTRACE_DETACH, m_pid, nullptr, reinterpret_cast<void *>(SIGSTOP));
            m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
            m_image = CodeIdentity::imageOf(m_pid, m_pidfd);
        }
    }
    ~SenderTestStoppedProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

    bool running() const { return m_pidfd >= 0; }
    CommandChannel::Peer peer(bool withPidfd = true) const
    {
        return {m_pid, ::geteuid(), withPidfd ? m_pidfd : -1, m_image};
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::optional<CodeIdentity::Image> m_image;
};

QString senderTestCanonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString senderTestDescription(const QString &identifier, const QString &path, const char *method, pid_t pid)
{
    return QStringLiteral("%1 %2 [%3 pid %4]")
        .arg(identifier, senderTestCanonical(path), QLatin1String(method))
        .arg(pid);
}

} // namespace

class CommandSenderTest : public TempHomeTest
{
protected:
    static QByteArray plist(const QString &identifier, const QString &executable)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>CFBundleIdentifier</key><string>%1</string>"
                              "<key>CFBundleExecutable</key><string>%2</string></dict></plist>\n")
            .arg(identifier, executable)
            .toUtf8();
    }

    // <folder>/Tessaran.app with a TessaranFinder.appex whose executable is a copy of `binary`,
    // sealed with its digest unless `digest` says otherwise. Returns the application's path.
    QString makeApp(const QString &folder, const QString &binary,
                    const QString &identifier = AppIdentity::finderExtensionID, const QString &digest = {})
    {
        const QString app = folder + QStringLiteral("/Tessaran.app");
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  plist(AppIdentity::appBundleID, QStringLiteral("Tessaran")));
        const QString appex = app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex/Contents");
        writeFile(appex + QStringLiteral("/Info.plist"), plist(identifier, QStringLiteral("TessaranFinder")));
        const QString exe = appex + QStringLiteral("/MacOS/TessaranFinder");
        QDir().mkpath(appex + QStringLiteral("/MacOS"));
        EXPECT_TRUE(QFile::copy(binary, exe));
        ::chmod(QFile::encodeName(exe).constData(), 0755);
        const QString sealed = digest.isEmpty() ? *CodeIdentity::sha256OfFile(exe) : digest;
        writeFile(appex + QStringLiteral("/CodeDigest"), sealed.toLatin1() + '\n');
        return app;
    }

    static QString appexOf(const QString &app)
    {
        return app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex");
    }
    static QString exeOf(const QString &app)
    {
        return appexOf(app) + QStringLiteral("/Contents/MacOS/TessaranFinder");
    }
};

TEST_F(CommandSenderTest, TheBuiltExtensionFromInsideTheBundleIsOurs)
{
    const QString builtApp = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app");
    ASSERT_TRUE(QFileInfo::exists(appexOf(builtApp) + QStringLiteral("/Contents/CodeDigest")));
    const CommandSender sender(builtApp);
    EXPECT_EQ(sender.expectedIdentifier(), AppIdentity::finderExtensionID);
    EXPECT_EQ(sender.expectedExtensionPath(), senderTestCanonical(appexOf(builtApp)));
    EXPECT_FALSE(sender.ownLeafSHA1()); // unsigned build: the requirement is the identifier alone

    const SenderTestStoppedProcess inside(exeOf(builtApp));
    ASSERT_TRUE(inside.running());
    const auto verdict = sender.verify(inside.peer());
    EXPECT_EQ(verdict.sender, CommandAuth::Sender::ownExtension()) << verdict.sender.bundleID.toStdString();
    EXPECT_EQ(verdict.note, senderTestDescription(AppIdentity::finderExtensionID, appexOf(builtApp), "audit",
                                                  inside.peer().pid));

    // The same executable copied out of the bundle has no identifier of its own.
    const QString copy = scratch() + QStringLiteral("/TessaranFinder");
    ASSERT_TRUE(QFile::copy(exeOf(builtApp), copy));
    const SenderTestStoppedProcess outside(copy);
    ASSERT_TRUE(outside.running());
    const QString description = senderTestDescription(QStringLiteral("?"), copy, "audit", outside.peer().pid);
    EXPECT_EQ(sender.verify(outside.peer()),
              (CommandSender::Verdict{CommandAuth::Sender::other(description), description}));

    const SenderTestStoppedProcess unrelated(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(unrelated.running());
    const QString sleepDescription =
        senderTestDescription(QStringLiteral("?"), QStringLiteral("/bin/sleep"), "pid", unrelated.peer().pid);
    EXPECT_EQ(sender.verify(unrelated.peer(false)),
              (CommandSender::Verdict{CommandAuth::Sender::other(sleepDescription), sleepDescription}));
}

TEST_F(CommandSenderTest, VerdictTable)
{
    const QString sleep = QStringLiteral("/bin/sleep");
    const QString ours = makeApp(scratch() + QStringLiteral("/good"), sleep);
    const QString tampered = makeApp(scratch() + QStringLiteral("/tampered"), sleep,
                                     AppIdentity::finderExtensionID, QString(64, QLatin1Char('0')));
    const QString foreign =
        makeApp(scratch() + QStringLiteral("/foreign"), sleep, QStringLiteral("com.example.other"));
    const QString elsewhere = makeApp(scratch() + QStringLiteral("/elsewhere"), sleep);

    enum class Expect
    {
        Own,
        Other,
        Unsigned
    };
    const struct
    {
        const char *name;
        QString app;   // whose extension the sender runs
        QString check; // the application doing the checking
        bool pidfd;
        const char *identifier;
        Expect verdict;
    } cases[] = {
        {"sealed, inside the bundle, by pidfd", ours, ours, true, "com.zelvantoria.quorrendel.finder",
         Expect::Own},
        {"sealed, inside the bundle, by pid", ours, ours, false, "com.zelvantoria.quorrendel.finder",
         Expect::Own},
        {"digest not the sealed one", tampered, tampered, true, "com.zelvantoria.quorrendel.finder",
         Expect::Unsigned},
        {"another identifier", foreign, foreign, true, "com.example.other", Expect::Other},
        {"a whole copy of the extension in another application", elsewhere, ours, true,
         "com.zelvantoria.quorrendel.finder", Expect::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandSender sender(c.check);
        const SenderTestStoppedProcess process(exeOf(c.app));
        ASSERT_TRUE(process.running());
        const auto peer = process.peer(c.pidfd);
        const QString description = senderTestDescription(QString::fromLatin1(c.identifier), appexOf(c.app),
                                                          c.pidfd ? "audit" : "pid", peer.pid);
        const CommandAuth::Sender expected =
            c.verdict == Expect::Own ? CommandAuth::Sender::ownExtension()
            : c.verdict == Expect::Other
                ? CommandAuth::Sender::other(description)
                : CommandAuth::Sender::other(QStringLiteral("imza tutmuyor: ") + description);
        EXPECT_EQ(sender.verify(peer), (CommandSender::Verdict{expected, description}));
    }
}

TEST_F(CommandSenderTest, TheSealedExtensionRunByAnotherUserIsNotOurs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    const QString app = makeApp(scratch(), QStringLiteral("/bin/sleep"));
    // Let the other user reach the executable.
    for (QString dir = QFileInfo(exeOf(app)).absolutePath(); dir.startsWith(scratch());
         dir = QFileInfo(dir).absolutePath())
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    const CommandSender sender(app);
    const SenderTestStoppedProcess process(exeOf(app), uid_t(65534));
    ASSERT_TRUE(process.running());
    const auto peer = process.peer();
    const QString description =
        senderTestDescription(AppIdentity::finderExtensionID, appexOf(app), "audit", peer.pid);
    EXPECT_EQ(sender.verify(peer),
              (CommandSender::Verdict{
                  CommandAuth::Sender::other(QStringLiteral("imza tutmuyor: ") + description), description}));
}

TEST_F(CommandSenderTest, ForeignCodeInTheSealedExtensionIsRefused)
{
    const QString app = makeApp(scratch(), QStringLiteral("/bin/sleep"));
    const CommandSender sender(app);
    const struct
    {
        const char *name;
        bool traced;
        const char *environment;
        QString reason;
    } cases[] = {
        {"as it should run", false, "LANG=C", {}},
        {"traced", true, nullptr, QStringLiteral("izlenen süreç: ")},
        {"with LD_PRELOAD", false, "LD_PRELOAD=/tmp/hook.so", QStringLiteral("LD_PRELOAD ile başlatılmış: ")},
        {"with LD_AUDIT", false, "LD_AUDIT=/tmp/audit.so", QStringLiteral("LD_AUDIT ile başlatılmış: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SenderTestStoppedProcess process(exeOf(app), std::nullopt, c.traced, c.environment);
        ASSERT_TRUE(process.running());
        const auto peer = process.peer();
        const QString description =
            senderTestDescription(AppIdentity::finderExtensionID, appexOf(app), "audit", peer.pid);
        const CommandAuth::Sender expected = c.reason.isEmpty()
                                                 ? CommandAuth::Sender::ownExtension()
                                                 : CommandAuth::Sender::other(c.reason + description);
        EXPECT_EQ(sender.verify(peer), (CommandSender::Verdict{expected, description}));
    }

    // The executable it ran when it connected is not the one it runs now.
    const SenderTestStoppedProcess before(QStringLiteral("/bin/sleep"));
    const SenderTestStoppedProcess now(exeOf(app));
    ASSERT_TRUE(before.running() && now.running());
    for (const auto &atConnect : {before.peer().imageAtConnect, std::optional<CodeIdentity::Image>()}) {
        CommandChannel::Peer peer = now.peer();
        peer.imageAtConnect = atConnect;
        const QString description =
            senderTestDescription(AppIdentity::finderExtensionID, appexOf(app), "audit", peer.pid);
        EXPECT_EQ(sender.verify(peer),
                  (CommandSender::Verdict{CommandAuth::Sender::other(
                                              QStringLiteral("bağlandıktan sonra değişti: ") + description),
                                          description}));
    }
}

// A process connects, then execs the sealed extension, which finishes the line it began.
TEST_F(CommandSenderTest, ExecAfterConnectIsRefused)
{
    const QString app = makeApp(scratch(), QStringLiteral("/bin/sleep"));
    const CommandSender sender(app);
    CommandChannel channel;
    std::optional<CommandSender::Verdict> verdict;
    ASSERT_FALSE(channel.start(
        [&](const CommandChannel::Request &request) { verdict = sender.verify(request.peer); }));

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Through the folder's descriptor: a temporary home can be longer than a socket address.
    const int folder = ::open(QFile::encodeName(QFileInfo(channel.socketPath()).absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const QByteArray socketName = "/proc/self/fd/" + QByteArray::number(folder) + '/' +
                                  QFile::encodeName(QFileInfo(channel.socketPath()).fileName());
    const QByteArray exe = QFile::encodeName(exeOf(app));
    const pid_t child = ::fork();
    if (child == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketName.constData(),
                    std::min(sizeof address.sun_path - 1, size_t(socketName.size())));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0); // inherited by what it execs
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(1);
        const char first[] = "quorrendel://settings";
        if (::write(fd, first, sizeof first - 1) < 0)
            ::_exit(1);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(1);
        if (::write(fd, "\n", 1) != 1)
            ::_exit(1);
        char *argv[] = {const_cast<char *>(exe.constData()), const_cast<char *>("30"), nullptr};
        ::execv(exe.constData(), argv);
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Accepted (and its first bytes read) while it still runs this test program.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(verdict);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    // The line is complete only after the exec, so the check sees the sealed extension running.
    const QString target = QFileInfo(exeOf(app)).canonicalFilePath();
    TestWait::untilPaused([&] { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath() == target; });
    TestWait::until([&] { return verdict.has_value(); });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(go[0]);
    ::close(go[1]);
    ::close(folder);
    ASSERT_TRUE(verdict);
    EXPECT_NE(verdict->sender, CommandAuth::Sender::ownExtension());
    EXPECT_TRUE(verdict->sender.bundleID.startsWith(QStringLiteral("bağlandıktan sonra değişti: ")))
        << verdict->sender.bundleID.toStdString();
}

TEST_F(CommandSenderTest, SendersThatCannotBeIdentified)
{
    const CommandSender sender(makeApp(scratch(), QStringLiteral("/bin/sleep")));
    EXPECT_EQ(sender.verify({}), (CommandSender::Verdict{CommandAuth::Sender::unknown(),
                                                         QStringLiteral("gönderen özniteliği yok")}));

    // A sender that is gone: its pidfd no longer resolves, and its number is not asked about.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    ::waitpid(child, nullptr, 0);
    const CommandSender::Verdict gone{
        CommandAuth::Sender::other(QStringLiteral("çözülemeyen süreç (pid %1)").arg(child)),
        QStringLiteral("pid %1, çözülemedi").arg(child)};
    EXPECT_EQ(sender.verify({child, ::geteuid(), pidfd}), gone);
    EXPECT_EQ(sender.verify({child, ::geteuid(), -1}), gone);
    ::close(pidfd);
}

TEST_F(CommandSenderTest, AUrlThroughTheChannelFromTheSealedExtension)
{
    // The sending program is a copy of this test program, sealed into a fake extension bundle.
    const QString app = makeApp(scratch(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const CommandSender sender(app);
    CommandChannel channel;
    std::optional<CommandSender::Verdict> verdict;
    QString received;
    pid_t peerPid = 0;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &request) {
        received = request.url;
        peerPid = request.peer.pid;
        verdict = sender.verify(request.peer);
    }));

    const QString url =
        ContextCommand::paste(QStringLiteral("/tmp/hedef klasör")).urlText(QStringLiteral("abc"));
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));
    environment.insert(QStringLiteral("TESSARAN_TEST_SEND_URL"), url);
    environment.insert(QStringLiteral("TESSARAN_TEST_SOCKET"), channel.socketPath());
    QString error;
    auto client = Process::spawn({exeOf(app), {}, environment, {}, false}, &error);
    ASSERT_TRUE(client) << error.toStdString();

    TestWait::until([&] { return client->poll(); }, 20000);
    ASSERT_TRUE(client->hasExited());
    EXPECT_EQ(client->terminationStatus(), 0);
    EXPECT_EQ(received, url);
    EXPECT_EQ(peerPid, client->pid());
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->sender, CommandAuth::Sender::ownExtension()) << verdict->sender.bundleID.toStdString();
    EXPECT_EQ(verdict->note,
              senderTestDescription(AppIdentity::finderExtensionID, appexOf(app), "audit", client->pid()));
}
