#include "app/SessionToken.h"

#include "../support/TempHome.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "shared/CommandAuth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

class SessionTokenTest : public TempHomeTest
{
protected:
    QString folder() const { return runtime() + QStringLiteral("/tessaran"); }
    QString tokenPath() const { return folder() + QStringLiteral("/session-token"); }

    static int modeOf(const QString &path)
    {
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return static_cast<int>(st.st_mode & 07777);
    }
};

TEST_F(SessionTokenTest, WritesSixtyFourHexDigitsReadableOnlyByTheUser)
{
    ::umask(0);
    const SessionToken token;
    ::umask(022);
    EXPECT_EQ(token.filePath(), tokenPath());
    QFile file(tokenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(content)).hasMatch())
        << content.toStdString();
    EXPECT_EQ(QString::fromLatin1(content), token.current());
    EXPECT_EQ(modeOf(tokenPath()), 0600);
    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_FALSE(token.previous().has_value());
    // Nothing but the token is left in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("session-token")});
}

TEST_F(SessionTokenTest, TheOldTokenBecomesPreviousTrimmed)
{
    writeFile(tokenPath(), "abc123\n", 0644);
    const SessionToken token;
    EXPECT_EQ(token.previous(), QStringLiteral("abc123"));
    EXPECT_EQ(modeOf(tokenPath()), 0600);

    const SessionToken next;
    EXPECT_EQ(next.previous(), token.current());
    EXPECT_NE(next.current(), token.current());
}

TEST_F(SessionTokenTest, PreviousTokenIsHonouredOnlyDuringTheGrace)
{
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    writeFile(tokenPath(), "previous-launch");
    const SessionToken token;

    clock.advance(10);
    EXPECT_TRUE(token.accepts(QStringLiteral("previous-launch")));
    EXPECT_TRUE(token.accepts(token.current()));
    clock.advance(6);
    EXPECT_FALSE(token.accepts(QStringLiteral("previous-launch")));
    EXPECT_TRUE(token.accepts(token.current()));
    clock.advance(100000);
    EXPECT_TRUE(token.accepts(token.current()));
    EXPECT_FALSE(token.accepts(std::nullopt));
    EXPECT_FALSE(token.accepts(QString()));
}

TEST_F(SessionTokenTest, AnEmptyOldFileNeverMatches)
{
    writeFile(tokenPath(), "");
    const SessionToken token([this] { return folder(); }(), [] { return 0.0; });
    EXPECT_EQ(token.previous(), QString());
    EXPECT_FALSE(token.accepts(QString()));
}

TEST_F(SessionTokenTest, ALinkAtTheTokensNameIsReplacedNotFollowed)
{
    const QString victim = writeFile(scratch() + QStringLiteral("/victim"), "keep", 0644);
    QDir().mkpath(folder());
    ASSERT_TRUE(QFile::link(victim, tokenPath()));
    const SessionToken token;
    EXPECT_FALSE(QFileInfo(tokenPath()).isSymLink());
    EXPECT_EQ(*FileSystem::readAll(tokenPath()), token.current().toUtf8());
    EXPECT_EQ(*FileSystem::readAll(victim), QByteArray("keep"));
    EXPECT_EQ(modeOf(victim), 0644);
}

TEST_F(SessionTokenTest, APreviousTokenIsOnlyASmallRegularFileOfOurs)
{
    const QString victim = writeFile(scratch() + QStringLiteral("/victim"), "abc");
    const struct
    {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [this] { return ::mkfifo(QFile::encodeName(tokenPath()).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [this] { return QFile::link(QStringLiteral("/dev/zero"), tokenPath()); }},
        {"a link to a file", [&] { return QFile::link(victim, tokenPath()); }},
        {"over 1 KiB", [this] { return !writeFile(tokenPath(), QByteArray(1025, 'a')).isEmpty(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        ASSERT_TRUE(c.make());
        const SessionToken token(folder(), [] { return 0.0; });
        EXPECT_FALSE(token.previous());
        EXPECT_EQ(*FileSystem::readAll(tokenPath()), token.current().toUtf8());
    }
    EXPECT_EQ(*FileSystem::readAll(victim), QByteArray("abc"));
}

TEST_F(SessionTokenTest, AnUnwritableFolderStillGivesAWorkingCurrentToken)
{
    // A file where the folder should be: nothing can be written, which standard error reports.
    writeFile(folder(), "not a folder");
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    testing::internal::CaptureStderr();
    const SessionToken token;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Oturum belirteci yazılamadı"), std::string::npos) << said;
    EXPECT_EQ(token.current().size(), 64);
    clock.advance(20);
    EXPECT_TRUE(token.accepts(token.current()));
}

TEST_F(SessionTokenTest, AFolderSomeoneElseControlsIsNeitherReadNorWritten)
{
    // A link at the folder's name, to a folder holding a token planted for the next launch.
    const QString planted = scratch() + QStringLiteral("/planted");
    writeFile(planted + QStringLiteral("/session-token"), QByteArray(64, 'a'), 0600);
    ::chmod(QFile::encodeName(planted).constData(), 0700);
    ASSERT_TRUE(QFile::link(planted, folder()));
    testing::internal::CaptureStderr();
    const SessionToken token(folder(), [] { return 0.0; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Oturum belirteci yazılamadı"), std::string::npos) << said;
    EXPECT_FALSE(token.previous());
    EXPECT_FALSE(token.accepts(QString(64, QLatin1Char('a'))));
    EXPECT_EQ(*FileSystem::readAll(planted + QStringLiteral("/session-token")), QByteArray(64, 'a'));
}
