#include "platform/AppPaths.h"

#include "../support/TempHome.h"
#include "platform/CommandChannel.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int apModeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace

class AppPathsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_tmp = scratch() + QStringLiteral("/tmp");
        QDir().mkpath(m_tmp);
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
    }
    void TearDown() override
    {
        qunsetenv("TMPDIR");
        TempHomeTest::TearDown();
    }
    QString fallback() const { return m_tmp + QStringLiteral("/tessaran-") + QString::number(::geteuid()); }

    QString m_tmp;
};

TEST_F(AppPathsTest, BaseFoldersFollowTheVariablesAndIgnoreRelativeOrEmptyOnes)
{
    struct Case
    {
        const char *variable;
        QString (*folder)(const QString &);
        const char *fallback;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", &AppPaths::configDir, "/.config/tessaran"},
        {"XDG_DATA_HOME", &AppPaths::dataDir, "/.local/share/tessaran"},
        {"XDG_CACHE_HOME", &AppPaths::cacheDir, "/.cache/tessaran"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variable);
        qputenv(c.variable, "/srv/ayşe//ayarlar/");
        EXPECT_EQ(c.folder({}), QStringLiteral("/srv/ayşe/ayarlar/tessaran"));
        EXPECT_EQ(c.folder(QStringLiteral("/home/başka")), QStringLiteral("/srv/ayşe/ayarlar/tessaran"));
        for (const char *ignored : {"", "göreli/klasör", "./x", "~/ayarlar"}) {
            qputenv(c.variable, ignored);
            EXPECT_EQ(c.folder({}), home() + QLatin1String(c.fallback)) << ignored;
            EXPECT_EQ(c.folder(QStringLiteral("/home/başka/")), QStringLiteral("/home/başka") + QLatin1String(c.fallback));
        }
        qunsetenv(c.variable);
        EXPECT_EQ(c.folder({}), home() + QLatin1String(c.fallback));
    }
}

TEST_F(AppPathsTest, RuntimeFolderIsPrivateAndAnUnsafeOneIsNotUsed)
{
    // The test's own: a folder of this user with mode 0700.
    FileSystem::Error error;
    const auto made = AppPaths::makeRuntimeDir(&error);
    ASSERT_TRUE(made) << error.message.toStdString();
    EXPECT_EQ(*made, runtime() + QStringLiteral("/tessaran"));
    EXPECT_EQ(apModeOf(*made), 0700);

    // Our folder in it, opened up by someone: narrowed again.
    ::chmod(QFile::encodeName(*made).constData(), 0755);
    ASSERT_TRUE(AppPaths::makeRuntimeDir());
    EXPECT_EQ(apModeOf(*made), 0700);

    const QString open = scratch() + QStringLiteral("/acik");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString linked = scratch() + QStringLiteral("/bag");
    ASSERT_TRUE(QFile::link(runtime(), linked));
    const QString file = writeFile(scratch() + QStringLiteral("/dosya"), "x");
    const QStringList unusables{open, linked, file, scratch() + QStringLiteral("/yok"), QStringLiteral("run"), QString()};
    for (const QString &unusable : unusables) {
        SCOPED_TRACE(unusable.toStdString());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(unusable));
        EXPECT_EQ(AppPaths::runtimeDir(), fallback());
        ASSERT_TRUE(AppPaths::makeRuntimeDir());
        EXPECT_EQ(apModeOf(fallback()), 0700);
    }
    EXPECT_FALSE(QFile::exists(open + QStringLiteral("/tessaran")));
}

TEST_F(AppPathsTest, TheTemporaryFolderIsRefusedWhenSomeoneElseHoldsTheName)
{
    qunsetenv("XDG_RUNTIME_DIR");
    // A link planted at the name, even to a private folder of ours.
    const QString decoy = scratch() + QStringLiteral("/tuzak");
    QDir().mkpath(decoy);
    ::chmod(QFile::encodeName(decoy).constData(), 0700);
    ASSERT_TRUE(QFile::link(decoy, fallback()));
    FileSystem::Error error;
    EXPECT_FALSE(AppPaths::makeRuntimeDir(&error));
    EXPECT_EQ(error.code, EPERM);
    QFile::remove(fallback());

    // A file in its place.
    writeFile(fallback(), "x");
    EXPECT_FALSE(AppPaths::makeRuntimeDir(&error));
    EXPECT_EQ(error.code, ENOTDIR);
    QFile::remove(fallback());

    // A folder of another user (only root can make one here).
    if (::geteuid() == 0) {
        QDir().mkpath(fallback());
        ::chmod(QFile::encodeName(fallback()).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(fallback()).constData(), 65534, 65534), 0);
        EXPECT_FALSE(AppPaths::makeRuntimeDir(&error));
        EXPECT_EQ(error.code, EPERM);
        EXPECT_FALSE(AppPaths::isPrivateFolder(fallback()));
    }
}

TEST_F(AppPathsTest, AClientFindsTheSocketWhereverTheApplicationChoseIt)
{
    // The application ran without a usable $XDG_RUNTIME_DIR; the client has one.
    const QString open = scratch() + QStringLiteral("/acik");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    CommandChannel channel;
    ASSERT_FALSE(channel.start([](const CommandChannel::Request &) {}));
    EXPECT_EQ(channel.socketPath(), fallback() + QStringLiteral("/commands.sock"));

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    EXPECT_EQ(AppPaths::runtimeCandidates().first(), runtime() + QStringLiteral("/tessaran"));
    EXPECT_EQ(AppPaths::runtimeCandidates().last(), fallback());
    EXPECT_EQ(CommandChannel::findSocket(), channel.socketPath());

    // A socket file left by a program that was killed, in a place looked at first, is passed over.
    const QString stale = runtime() + QStringLiteral("/tessaran/commands.sock");
    QDir().mkpath(runtime() + QStringLiteral("/tessaran"));
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(stale);
        std::memcpy(address.sun_path, name.constData(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd); // bound, never listening
    }
    EXPECT_EQ(CommandChannel::findSocket(), channel.socketPath());
    channel.stop();
    QFile::remove(stale);
    // Nobody listening anywhere: the client's own place, where the error will name it.
    EXPECT_EQ(CommandChannel::findSocket(), runtime() + QStringLiteral("/tessaran/commands.sock"));
}
