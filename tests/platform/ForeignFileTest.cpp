#include "platform/ForeignFile.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/GtkBookmarks.h"
#include "platform/MarkedBlock.h"

#include "ConcurrentAppender.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray ffRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const MarkedBlock ffMarks{QStringLiteral("# >>> ours"), QStringLiteral("# <<< ours"), true};

// Our block put in (or taken out of) the file, as the profile and Compose writers do.
ForeignFile::Result ffBlock(const QString &path, bool adding, const ForeignFile::Hooks &hooks = {})
{
    return ForeignFile::rewrite(
        path, SettingsFile::Kind::profile,
        [adding](const std::optional<QByteArray> &before) {
            const QString text = QString::fromUtf8(before.value_or(QByteArray()));
            const std::optional<QString> next =
                adding ? ffMarks.with(text, QStringLiteral("export OURS=1\n")) : ffMarks.without(text);
            ForeignFile::Edit edit;
            if (!next) {
                edit.refusal = QStringLiteral("bozuk");
                return edit;
            }
            edit.kind = ForeignFile::Edit::Kind::write;
            edit.bytes = next->toUtf8();
            return edit;
        },
        hooks);
}

void ffSleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Unhooks the seams whatever the test's end.
struct FfSeams
{
    ~FfSeams()
    {
        ForeignFile::setReplaceHook({});
        ForeignFile::setSwappedHook({});
    }
};

using ForeignFileTest = TempHomeTest;

// A program appending a line every millisecond while our block is put in and taken out again and
// again: every line it wrote is in the file once, our block is gone at the end, and every rewrite
// said what it did. Also with the windows around the swap held open (as a slow disk or a busy
// machine holds them), and for a file with a second name, which is written in place.
TEST_F(ForeignFileTest, AnAppendingProgramLosesNoLine)
{
    const struct
    {
        const char *name;
        int rounds;
        int delayBefore; // ms between our read and the swap
        int delayAfter;  // ms between the swap and our look at the old file
        bool hardLinked;
    } cases[] = {
        {"undelayed", 100, 0, 0, false},
        {"slow swaps", 12, 25, 25, false},
        {"hard-linked", 60, 0, 0, true},
        {"hard-linked, slow", 10, 25, 0, true},
    };
    FfSeams seams;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + QStringLiteral("/.profile");
        QFile::remove(path);
        QFile::remove(scratch() + QStringLiteral("/second-name"));
        writeFile(path, "export A=1\n", 0600);
        if (c.hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(scratch() + QStringLiteral("/second-name")).constData()),
                      0);
        }
        ForeignFile::setReplaceHook([&](const QString &) { ffSleep(c.delayBefore); });
        ForeignFile::setSwappedHook([&](const QString &) { ffSleep(c.delayAfter); });
        ConcurrentAppender appender(path);
        ASSERT_TRUE(appender.started());
        for (int round = 0; round < c.rounds; ++round) {
            const ForeignFile::Result added = ffBlock(path, true);
            EXPECT_EQ(added.kind, ForeignFile::Result::Kind::written) << round << ": " << added.why.toStdString();
            const ForeignFile::Result removed = ffBlock(path, false);
            EXPECT_EQ(removed.kind, ForeignFile::Result::Kind::written) << round << ": " << removed.why.toStdString();
        }
        const unsigned long written = appender.finish();
        const QByteArray text = ffRead(path);
        EXPECT_GT(written, 0u);
        EXPECT_EQ(appender.missingFrom(text), QList<unsigned long>()) << written << " lines written";
        EXPECT_TRUE(text.startsWith("export A=1\n"));
        EXPECT_EQ(ffMarks.state(QString::fromUtf8(text)), MarkedBlock::State::none);
        EXPECT_FALSE(text.contains("OURS"));
        if (c.hardLinked) {
            EXPECT_EQ(ffRead(scratch() + QStringLiteral("/second-name")), text);
        }
        // Nothing left beside it: no temporary, no kept copy.
        EXPECT_EQ(QDir(home()).entryList({QStringLiteral(".profile*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral(".profile")});
    }
}

// A file caught half written by another program looks broken: what it holds once that program is
// done is judged again and written on; a file that stays broken is refused, and left as it was.
TEST_F(ForeignFileTest, AFileCaughtHalfWrittenIsJudgedAgainOnceWhole)
{
    const QString path = home() + QStringLiteral("/.profile");
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the writer finishes" : "broken for good");
        const QByteArray half = "export A=1\n# >>> ours\n";
        const QByteArray whole = "export A=1\nexport B=2\n";
        writeFile(path, half, 0600);
        int reads = 0;
        const ForeignFile::Result result = ForeignFile::rewrite(
            path, SettingsFile::Kind::profile, [&](const std::optional<QByteArray> &before) {
                ++reads;
                ForeignFile::Edit edit;
                const std::optional<QString> next =
                    ffMarks.with(QString::fromUtf8(before.value_or(QByteArray())), QStringLiteral("export OURS=1\n"));
                if (!next) {
                    // The other program ends its write just after ours read the file.
                    if (finished && reads == 1)
                        writeFile(path, whole, 0600);
                    edit.refusal = QStringLiteral("bozuk");
                    return edit;
                }
                edit.kind = ForeignFile::Edit::Kind::write;
                edit.bytes = next->toUtf8();
                return edit;
            });
        if (finished) {
            EXPECT_EQ(result.kind, ForeignFile::Result::Kind::written) << result.why.toStdString();
            EXPECT_TRUE(ffRead(path).startsWith(whole));
            EXPECT_TRUE(ffRead(path).contains("export OURS=1"));
        } else {
            EXPECT_EQ(result.kind, ForeignFile::Result::Kind::refused);
            EXPECT_EQ(ffRead(path), half);
            EXPECT_EQ(reads, 1);
        }
    }
}

// Another program's change made up to the swap, or into either file right after it: the change is
// kept and ours is made again on top of it; only what is ours is ever dropped.
TEST_F(ForeignFileTest, ChangesAroundTheSwapAreKept)
{
    const QString path = home() + QStringLiteral("/.profile");
    const QByteArray block = "\n# >>> ours\nexport OURS=1\n# <<< ours\n";
    const auto overwrite = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto append = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    };
    int held = -1; // a program that opened the file before the swap and writes after it
    const struct
    {
        const char *name;
        std::optional<QByteArray> before; // nullopt: no file
        std::function<void(const QString &)> beforeSwap;
        std::function<void(const QString &)> afterSwap;
        QByteArray after;
        ForeignFile::Result::Kind kind = ForeignFile::Result::Kind::written;
    } cases[] = {
        {"nobody else", QByteArray("mine\n"), {}, {}, "mine\n" + block},
        {"rewritten in place", QByteArray("mine\n"), [&](const QString &p) { overwrite(p, "theirs\n"); }, {},
         "theirs\n" + block},
        {"saved as a new file", QByteArray("mine\n"),
         [&](const QString &p) {
             overwrite(p + ".save", "theirs\n");
             ::rename(QFile::encodeName(p + ".save").constData(), QFile::encodeName(p).constData());
         },
         {}, "theirs\n" + block},
        {"appended before the swap", QByteArray("mine\n"), [&](const QString &p) { append(p, "late\n"); }, {},
         "mine\nlate\n" + block},
        {"rewritten, then appended to ours", QByteArray("mine\n"),
         [&](const QString &p) { overwrite(p, "theirs\n"); }, [&](const QString &p) { append(p, "late\n"); },
         "theirs\nlate\n" + block},
        {"written through a descriptor opened before the swap", QByteArray("mine\n"),
         [&](const QString &p) { held = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_APPEND); },
         [&](const QString &) {
             // It writes a moment after our look has begun, and only then lets go.
             std::thread([&] {
                 ffSleep(30);
                 EXPECT_EQ(::write(held, "held\n", 5), 5);
                 ::close(held);
             }).detach();
         },
         "mine\nheld\n" + block},
        {"missing, stays so", std::nullopt, {}, {}, block.mid(1)},
        {"missing, created meanwhile", std::nullopt, [&](const QString &p) { overwrite(p, "theirs\n"); }, {},
         "theirs\n" + block},
    };
    FfSeams seams;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.before)
            writeFile(path, *c.before, 0640);
        int replaces = 0;
        int swaps = 0;
        ForeignFile::setReplaceHook([&](const QString &target) {
            if (replaces++ == 0 && c.beforeSwap)
                c.beforeSwap(target);
        });
        ForeignFile::setSwappedHook([&](const QString &target) {
            if (swaps++ == 0 && c.afterSwap)
                c.afterSwap(target);
        });
        const ForeignFile::Result result = ffBlock(path, true);
        ffSleep(50); // the detached writer, where there is one, is done by now
        EXPECT_EQ(result.kind, c.kind) << result.why.toStdString();
        EXPECT_EQ(ffRead(path), c.after);
        EXPECT_EQ(QDir(home()).entryList({QStringLiteral(".profile*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral(".profile")});
    }
}

// A program that keeps the old file open for writing: it is put back in its place, with nothing
// of ours in it, and the rewrite says why.
TEST_F(ForeignFileTest, AFileKeptOpenForWritingIsLeftAsItWas)
{
    FfSeams seams;
    const QString path = writeFile(home() + QStringLiteral("/.profile"), "mine\n", 0600);
    const int held = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(held, 0);
    const auto close = qScopeGuard([held] { ::close(held); });
    ForeignFile::setSwappedHook([&](const QString &target) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("into ours\n");
    });
    const ForeignFile::Result result = ffBlock(path, true);
    EXPECT_EQ(result.kind, ForeignFile::Result::Kind::refused);
    EXPECT_EQ(result.why, ForeignFile::heldOpen);
    ASSERT_EQ(::write(held, "still theirs\n", 13), 13);
    EXPECT_EQ(ffRead(path), "mine\ninto ours\nstill theirs\n");
}

// A tmpfs of `kib` KiB at `point` for the life of this; `error` when this machine mounts none.
struct FfSmallVolume
{
    FfSmallVolume(const QString &at, int kib)
        : point(QFile::encodeName(at))
    {
        QDir().mkpath(at);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::geteuid() != 0)
            error = "not root";
        else if (::mount("tmpfs", point.constData(), "tmpfs", 0, options.constData()) != 0)
            error = std::strerror(errno);
    }
    ~FfSmallVolume()
    {
        if (error.empty())
            ::umount2(point.constData(), MNT_DETACH);
    }
    // Fills what is left with one file.
    void fill() const
    {
        const int fd = ::open(QByteArray(point + "/filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const QByteArray chunk(4096, 'f');
        while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
        }
        ::close(fd);
    }
    QByteArray point;
    std::string error;
};

// A file with a second name, written in place on a volume that fills up part way: it is left byte
// for byte as it was, under both names, and the write says it failed. GTK's bookmarks as the file
// manager's pins write them.
TEST_F(ForeignFileTest, AFailedWriteInPlaceLeavesTheFileAsItWas)
{
    const QString folder = AppPaths::configHome() + QStringLiteral("/gtk-3.0");
    FfSmallVolume volume(folder, 64);
    if (!volume.error.empty())
        GTEST_SKIP() << "no tmpfs here: " << volume.error;
    QByteArray before;
    for (int i = 0; i < 40; ++i)
        before += "file:///veri/klasor-" + QByteArray::number(i) + " Klasör " + QByteArray::number(i) + "\n";
    const QString bookmarks = writeFile(GtkBookmarks::filePath(), before, 0600);
    const QString second = folder + QStringLiteral("/bookmarks.dotfiles");
    ASSERT_EQ(::link(QFile::encodeName(bookmarks).constData(), QFile::encodeName(second).constData()), 0);
    volume.fill();

    QList<QByteArray> many;
    for (int i = 0; i < 2000; ++i)
        many.append("/veri/yeni-bir-klasor-adi-" + QByteArray::number(i));
    const GtkBookmarks::Changed changed = GtkBookmarks::change(many, {});
    ASSERT_TRUE(changed.error);
    EXPECT_EQ(changed.error->code, ENOSPC) << changed.error->message.toStdString();
    EXPECT_TRUE(changed.added.isEmpty());
    EXPECT_EQ(ffRead(bookmarks), before);
    EXPECT_EQ(ffRead(second), before);

    // Our block into a profile with a second name, the same way.
    ::unlink(QByteArray(volume.point + "/filler").constData());
    const QString profile = writeFile(folder + QStringLiteral("/profile"), "export A=1\n", 0600);
    ASSERT_EQ(::link(QFile::encodeName(profile).constData(), QFile::encodeName(profile + "-2").constData()), 0);
    volume.fill();
    const ForeignFile::Result result = ForeignFile::rewrite(
        profile, SettingsFile::Kind::profile, [](const std::optional<QByteArray> &) {
            ForeignFile::Edit edit;
            edit.kind = ForeignFile::Edit::Kind::write;
            edit.bytes = "export A=1\n\n# >>> ours\n" + QByteArray(64 * 1024, 'x') + "\n# <<< ours\n";
            return edit;
        });
    EXPECT_EQ(result.kind, ForeignFile::Result::Kind::failed);
    EXPECT_EQ(result.code, ENOSPC);
    EXPECT_EQ(ffRead(profile), "export A=1\n");
}

// A raw POSIX ACL as the kernel keeps it: the owner rw, one more user r, the group r, no others.
QByteArray ffAcl(uid_t reader)
{
    QByteArray acl;
    const auto u32 = [&](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        u32(id);
    };
    u32(2);
    entry(0x01, 6, 0xFFFFFFFF); // user::rw-
    entry(0x02, 4, reader);     // user:reader:r--
    entry(0x04, 4, 0xFFFFFFFF); // group::r--
    entry(0x10, 4, 0xFFFFFFFF); // mask::r--
    entry(0x20, 0, 0xFFFFFFFF); // other::---
    return acl;
}

std::optional<QByteArray> ffXattr(const QString &path, const char *name)
{
    char value[1024];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? std::nullopt : std::optional(QByteArray(value, n));
}

// Run by root with the user's home (sudo -E): the user's files keep their owner, group, mode,
// ACL and other extended attributes, whichever writer rewrites them and however.
TEST_F(ForeignFileTest, OwnerGroupAndAttributesAreKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const uid_t user = 4711;
    const gid_t group = 4712;
    const QString path = home() + QStringLiteral("/.profile");
    const QString bookmarks = GtkBookmarks::filePath();
    const auto prepare = [&](const QString &file, const QByteArray &bytes) {
        QFile::remove(file);
        writeFile(file, bytes, 0600);
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), user, group), 0);
        const QByteArray acl = ffAcl(4713);
        if (::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            GTEST_SKIP() << "no ACLs on this volume: " << std::strerror(errno);
        ASSERT_EQ(::setxattr(name.constData(), "user.tessaran.test", "kept", 4, 0), 0) << std::strerror(errno);
    };
    const auto check = [&](const QString &file) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, user);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0640u); // the ACL's mask shows as the group's bits
        EXPECT_EQ(ffXattr(file, "system.posix_acl_access"), ffAcl(4713));
        EXPECT_EQ(ffXattr(file, "user.tessaran.test"), QByteArray("kept"));
    };
    const struct
    {
        const char *name;
        QString file;
        QByteArray before;
        std::function<void()> run;
    } cases[] = {
        {"block added", path, "export A=1\n",
         [&] { EXPECT_EQ(ffBlock(path, true).kind, ForeignFile::Result::Kind::written); }},
        {"block removed", path, "export A=1\n\n# >>> ours\nexport OURS=1\n# <<< ours\n",
         [&] { EXPECT_EQ(ffBlock(path, false).kind, ForeignFile::Result::Kind::written); }},
        {"bookmark added", bookmarks, "file:///veri/a\n",
         [&] { EXPECT_EQ(GtkBookmarks::change({"/veri/x"}, {}).added, QList<QByteArray>{"/veri/x"}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.file, c.before);
        if (HasFatalFailure() || IsSkipped())
            return;
        c.run();
        check(c.file);
    }
}

} // namespace
