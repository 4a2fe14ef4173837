// The one reader of files that the user or another program can place: a FIFO, a device, a folder
// or a huge file is refused at once and left where it is; each kind of file has its cap.
#include "DamagedFiles.h"
#include "TempHome.h"
#include "OldAliasFiles.h"
#include "platform/AliasFile.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = SettingsFile::Kind;
using Links = SettingsFile::Links;
using Problem = SettingsFile::Problem;

bool boundedSparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

TEST_F(TempHomeTest, BoundedReaderRefusesHostileFilesAtOnceAndKeepsThem)
{
    using DamagedFiles::Kind;
    struct Row
    {
        DamagedFiles::Case file;
        Problem refused; // with the last link refused
        Problem followed;
    };
    const Row rows[] = {
        {{"a FIFO", Kind::fifo, {}}, Problem::notRegular, Problem::notRegular},
        {{"a link to /dev/zero", Kind::zeroLink, {}}, Problem::link, Problem::notRegular},
        {{"100 MB", Kind::huge, {}}, Problem::tooLarge, Problem::tooLarge},
        {{"a folder", Kind::folder, {}}, Problem::notRegular, Problem::notRegular},
        {{"mode 000", Kind::unreadable, "x=1\n"}, Problem::error, Problem::error},
    };
    int index = 0;
    for (const Row &row : rows) {
        if (!DamagedFiles::applies(row.file))
            continue;
        for (const SettingsFile::Kind kind :
             {SettingsFile::Kind::settings, SettingsFile::Kind::profile, SettingsFile::Kind::layout}) {
            for (const Links links : {Links::refuse, Links::follow}) {
                SCOPED_TRACE(::testing::Message()
                             << row.file.name << ", kind " << int(kind) << ", links " << int(links));
                const QString path = home() + QStringLiteral("/f%1").arg(++index);
                ASSERT_TRUE(DamagedFiles::make(row.file, path));
                // A FIFO or a folder is not even opened: an open FIFO has a reader.
                const bool watched = row.file.kind == Kind::fifo || row.file.kind == Kind::folder;
                const int opens = watched ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
                if (watched) {
                    ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(path).constData(), IN_OPEN), 0);
                }
                const SettingsFile::ReadResult read = SettingsFile::readBounded(path, kind, links);
                if (watched) {
                    char event[sizeof(inotify_event) + 256];
                    EXPECT_LT(::read(opens, event, sizeof event), 0) << "it was opened";
                    ::close(opens);
                }
                EXPECT_EQ(read.state, SettingsFile::State::damaged);
                EXPECT_EQ(read.problem, links == Links::refuse ? row.refused : row.followed);
                EXPECT_TRUE(read.bytes.isEmpty());
                EXPECT_FALSE(SettingsFile::problemText(read).isEmpty());
                EXPECT_TRUE(DamagedFiles::keptAsMade(row.file, path));
            }
        }
    }
}

TEST_F(TempHomeTest, BoundedReaderCapsEachKindOfFile)
{
    const struct
    {
        SettingsFile::Kind kind;
        qint64 cap;
    } rows[] = {
        {Kind::settings, 16LL * 1024 * 1024},
        {Kind::profile, 4LL * 1024 * 1024},
        {Kind::layout, 16LL * 1024 * 1024},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.kind));
        EXPECT_EQ(SettingsFile::limit(row.kind), row.cap);
        const QString atCap = home() + QStringLiteral("/at-cap");
        const QString pastCap = home() + QStringLiteral("/past-cap");
        ASSERT_TRUE(boundedSparse(atCap, row.cap));
        ASSERT_TRUE(boundedSparse(pastCap, row.cap + 1));
        const SettingsFile::ReadResult whole = SettingsFile::readBounded(atCap, row.kind, Links::refuse);
        EXPECT_EQ(whole.state, SettingsFile::State::read);
        EXPECT_EQ(whole.bytes.size(), row.cap);
        const SettingsFile::ReadResult over = SettingsFile::readBounded(pastCap, row.kind, Links::refuse);
        EXPECT_EQ(over.state, SettingsFile::State::damaged);
        EXPECT_EQ(over.problem, Problem::tooLarge);
        EXPECT_TRUE(SettingsFile::problemText(over).contains(QStringLiteral("MB")))
            << qPrintable(SettingsFile::problemText(over));
    }
}

TEST_F(TempHomeTest, BoundedReaderRefusesOnlyALinkAtTheLastComponent)
{
    const QString real = writeFile(home() + QStringLiteral("/gerçek/dosya"), "içerik");
    const QString link = home() + QStringLiteral("/bağlantı");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    const QString folderLink = home() + QStringLiteral("/klasör");
    ASSERT_EQ(::symlink(QFile::encodeName(home() + QStringLiteral("/gerçek")).constData(),
                        QFile::encodeName(folderLink).constData()),
              0);

    const auto refused = SettingsFile::readBounded(link, Kind::settings, Links::refuse);
    EXPECT_EQ(refused.problem, Problem::link);
    EXPECT_EQ(SettingsFile::readBounded(link, Kind::settings, Links::follow).bytes, QByteArray("içerik"));
    // A link higher up (a home folder on another disk) is not ours to judge.
    EXPECT_EQ(
        SettingsFile::readBounded(folderLink + QStringLiteral("/dosya"), Kind::settings, Links::refuse).bytes,
        QByteArray("içerik"));
    EXPECT_EQ(SettingsFile::readBounded(home() + QStringLiteral("/yok"), Kind::profile, Links::follow).state,
              SettingsFile::State::missing);
}

TEST_F(TempHomeTest, AliasFilesAreReadThroughTheBoundedReader)
{
    const QString target = writeFile(home() + QStringLiteral("/hedef.txt"), "x");
    const QString alias = home() + QStringLiteral("/kısayol");
    ASSERT_TRUE(OldAliasFiles::write(alias, target));
    ASSERT_TRUE(FileSystem::readAlias(alias));
    EXPECT_EQ(FileSystem::readAlias(alias)->path, target);

    using DamagedFiles::Kind;
    const DamagedFiles::Case cases[] = {
        {"a FIFO", Kind::fifo, {}},
        {"a link to /dev/zero", Kind::zeroLink, {}},
        {"100 MB", Kind::huge, {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + QStringLiteral("/kötü%1").arg(++index);
        ASSERT_TRUE(DamagedFiles::make(c, path));
        EXPECT_FALSE(FileSystem::readAlias(path));
        EXPECT_FALSE(FileSystem::isAliasFile(path));
        EXPECT_TRUE(DamagedFiles::keptAsMade(c, path));
    }
}
