#include "platform/ForeignFile.h"

#include "platform/CopyCore.h"
#include "platform/FileSystem.h"
#include "platform/FileWriteBatch.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <variant>

namespace {

std::function<void(const QString &)> &ffReplaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &ffSwappedHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

FileSystem::Error ffError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

// How long a file that left its place may stay open for writing in another program before we stop
// waiting for it to be done.
constexpr auto kFfSettleTime = std::chrono::seconds(2);

// What is known of the other programs that have a file open.
enum class FfHold
{
    leased,  // none has it open for writing (or, for a write lease, at all), and none can open it
             // so until the lease is let go
    writing, // one kept it open for writing the whole time
    unknown, // the volume or the owner allows no lease
};

// Waits until no other program has the file open for writing (for F_WRLCK: open at all) and takes
// the lease. A lease is broken by a signal to its holder, SIGIO unless told: SIGURG, which nothing
// here handles, is ignored by default.
FfHold ffLease(int fd, int type)
{
    ::fcntl(fd, F_SETSIG, SIGURG);
    const auto deadline = std::chrono::steady_clock::now() + kFfSettleTime;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::fcntl(fd, F_SETLEASE, type) == 0)
            return FfHold::leased;
        if (errno != EAGAIN)
            return FfHold::unknown;
        if (std::chrono::steady_clock::now() > deadline)
            return FfHold::writing;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

void ffUnlease(int fd)
{
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

// The whole of an open regular file, read from its start; nullopt past `limit` or on an error.
std::optional<QByteArray> ffReadAll(int fd, qint64 limit)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        if (bytes.size() + n > limit)
            return std::nullopt;
        bytes.append(buffer, n);
        at += n;
    }
}

bool ffWriteAt(int fd, const QByteArray &bytes, off_t at)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// `bytes` onto the end of the file at `live`, as any program appends to it (made again, with
// `mode`, when it went meanwhile).
std::optional<FileSystem::Error> ffAppend(const QByteArray &live, const QByteArray &bytes, int mode)
{
    const int fd = ::open(live.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return ffError(errno);
    struct stat st {};
    const bool written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ffWriteAt(fd, bytes, 0) && ::fsync(fd) == 0;
    const int code = written ? 0 : (errno ? errno : EINVAL);
    ::close(fd);
    return written ? std::nullopt : std::optional(ffError(code));
}

// Bytes another program wrote that could not go where they belong: kept beside the file under a
// name of their own, never dropped.
void ffKeepBeside(const QByteArray &live, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QByteArray stem = live + ".korunan-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    QByteArray name = stem;
    for (int n = 2; n < 1000; ++n) {
        const auto error = FileSystem::createExclusiveNative(name, bytes, 0600);
        if (!error) {
            Log::notice(QStringLiteral("files"),
                        QStringLiteral("another program's bytes kept as %1").arg(QFile::decodeName(name)));
            return;
        }
        if (error->code != EEXIST) {
            Log::error(QStringLiteral("files"), QStringLiteral("%1 could not be kept: %2")
                                                    .arg(QFile::decodeName(name), error->message));
            return;
        }
        name = stem + '-' + QByteArray::number(n);
    }
}

// The file that has just left the place `live` (swapped out or moved away), open under its
// temporary name. Read once no other program has it open for writing: a program that opened it
// before it left writes on into it, and what it wrote must not go with it.
class FfAside
{
public:
    FfAside(QByteArray name, qint64 limit)
        : m_name(std::move(name)), m_limit(limit)
    {
        m_fd = ::open(m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    ~FfAside()
    {
        letGo();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FfAside(const FfAside &) = delete;
    FfAside &operator=(const FfAside &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Whether a program still had it open for writing after the wait.
    bool keptOpen() const { return m_hold == FfHold::writing; }

    // What it holds now that the writers are done; nullopt when it cannot be read.
    std::optional<QByteArray> settle()
    {
        letGo();
        m_hold = ffLease(m_fd, F_RDLCK);
        if (m_hold == FfHold::unknown) {
            // No lease to tell us: a late write is looked for once it has had a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ffReadAll(m_fd, m_limit);
    }

    // Back in its place: no lease may stop the programs that open it there.
    void letGo()
    {
        if (m_hold == FfHold::leased && m_fd >= 0)
            ffUnlease(m_fd);
        m_hold = FfHold::unknown;
    }

    // Takes it away. `read` is what settle() gave, `accounted` how much of it the file at `live`
    // already holds; the rest goes onto live's end, and so does what a late writer still puts in.
    std::optional<FileSystem::Error> retire(std::optional<QByteArray> read, const QByteArray &accounted,
                                            const QByteArray &live, int mode)
    {
        QByteArray carried = accounted;
        bool unlinked = false;
        for (int round = 0; round < 50; ++round) {
            if (!read) {
                // Too large or unreadable: left under its name (while it has one), which the log says.
                Log::error(QStringLiteral("files"), QStringLiteral("%1 left its place but could not be read; kept")
                                                        .arg(QFile::decodeName(m_name)));
                return std::nullopt;
            }
            if (!read->startsWith(carried)) {
                // Rewritten in place meanwhile: not ours to merge.
                ffKeepBeside(live, *read);
            } else if (read->size() > carried.size()) {
                const QByteArray extra = read->mid(carried.size());
                if (auto error = ffAppend(live, extra, mode)) {
                    Log::error(QStringLiteral("files"), QStringLiteral("appending to %1 failed: %2")
                                                            .arg(QFile::decodeName(live), error->message));
                    ffKeepBeside(live, extra);
                }
            }
            carried = *read;
            if (!unlinked) {
                if (::unlink(m_name.constData()) != 0)
                    return ffError(errno);
                unlinked = true;
            }
            // Done, unless a program is still opening it to write: it waits on our lease, which it
            // has broken. Without a lease, it is done once it has stayed the same for a moment.
            if (m_hold == FfHold::writing || (m_hold == FfHold::leased && ::fcntl(m_fd, F_GETLEASE) == F_RDLCK))
                return std::nullopt;
            const bool leased = m_hold == FfHold::leased;
            read = settle();
            if (!leased && read && *read == carried)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    QByteArray m_name;
    qint64 m_limit;
    int m_fd = -1;
    FfHold m_hold = FfHold::unknown;
};

// A new file beside `target` holding `bytes`, ready to take its place: with the mode, owner, group
// and extended attributes of `like` (the file it replaces, open) when given. Its name, or why not:
// a Result to give back as it is.
struct FfMade
{
    QByteArray name;
};
struct FfRefusal
{
    ForeignFile::Result::Kind kind;
    QString why;
    int code = 0;
};

std::variant<FfMade, FfRefusal> ffMakeReplacement(const QString &target, const QByteArray &bytes, int mode, int like)
{
    int fd = -1;
    auto written = FileSystem::writeTemporary(target, bytes, mode, &fd);
    if (const auto *error = std::get_if<FileSystem::Error>(&written))
        return FfRefusal{ForeignFile::Result::Kind::failed, error->message, error->code};
    const QByteArray name = std::get<QByteArray>(written);
    const auto drop = [&](FfRefusal refusal) -> std::variant<FfMade, FfRefusal> {
        ::close(fd);
        ::unlink(name.constData());
        return refusal;
    };
    struct stat st {};
    if (like >= 0 && ::fstat(like, &st) == 0) {
        struct stat made {};
        ::fstat(fd, &made);
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
            return drop({ForeignFile::Result::Kind::refused, ForeignFile::ownerNotKept});
        if (CopyCore::copyExtendedAttributes(like, fd) != 0)
            return drop({ForeignFile::Result::Kind::refused, ForeignFile::attributesNotKept});
        // After the owner (which clears set-ID bits) and an ACL (which moves the group's bits).
        ::fchmod(fd, st.st_mode & 07777);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int code = errno;
        ::unlink(name.constData());
        return FfRefusal{ForeignFile::Result::Kind::failed, FileSystem::errorText(code), code};
    }
    return FfMade{name};
}

// A free hidden name beside `target` for moving it away.
QByteArray ffAsideName(const QString &target)
{
    auto made = FileSystem::writeTemporary(target, {}, 0600, nullptr);
    if (const auto *name = std::get_if<QByteArray>(&made)) {
        ::unlink(name->constData());
        return *name;
    }
    return QFile::encodeName(target) + ".tessaran-remove";
}

bool ffExchange(const QByteArray &a, const QByteArray &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

// Whether the file at `path` is still what `read` found (the same file with the same bytes, or
// still missing): the last look before a volume that cannot swap gets a plain rename.
bool ffSameAsRead(const QString &path, SettingsFile::Kind kind, const SettingsFile::ReadResult &read)
{
    const SettingsFile::ReadResult now = SettingsFile::readBounded(path, kind, SettingsFile::Links::follow);
    if (now.state != read.state)
        return false;
    return now.state == SettingsFile::State::missing ||
           (now.stamp.device == read.stamp.device && now.stamp.inode == read.stamp.inode &&
            now.bytes == read.bytes);
}

// How one try ended.
enum class FfTry
{
    done,
    changed, // another program changed the file: read again and redo
};
using FfOutcome = std::variant<FfTry, FfRefusal>;

FfRefusal ffFailed(int code)
{
    return {ForeignFile::Result::Kind::failed, FileSystem::errorText(code), code};
}

// The old file back in its place with what went into ours meanwhile carried onto it; ours goes.
// `ours` is the new file's temporary name, which now holds the old one.
void ffSwapBack(FfAside &old, const QByteArray &ours, const QByteArray &live, const QByteArray &written, int mode,
                qint64 limit)
{
    old.letGo();
    if (!ffExchange(ours, live)) {
        // The place is empty (the file was taken away meanwhile) or the volume will not: the old
        // file goes back only where nothing is.
        if (FileSystem::renameNoReplace(ours, live)) {
            ffKeepBeside(live, old.settle().value_or(QByteArray()));
            ::unlink(ours.constData());
        }
        return;
    }
    FfAside mine(ours, limit);
    if (!mine.isOpen()) {
        ::unlink(ours.constData());
        return;
    }
    mine.retire(mine.settle(), written, live, mode);
}

// `lastTry`: lines appended to the old file meanwhile go onto the end of ours, where before its
// last try the change is redone on the file as it then is (so our lines come after theirs).
FfOutcome ffSwapIn(const QString &path, const QString &target, SettingsFile::Kind kind,
                   const SettingsFile::ReadResult &read, const QByteArray &bytes, int mode, int like,
                   bool lastTry, const std::function<void()> &beforeReplace)
{
    const auto made = ffMakeReplacement(target, bytes, mode, like);
    if (const auto *refusal = std::get_if<FfRefusal>(&made))
        return *refusal;
    const QByteArray ours = std::get<FfMade>(made).name;
    const QByteArray live = QFile::encodeName(target);
    const qint64 limit = SettingsFile::limit(kind);
    const auto dropped = [&](FfOutcome outcome) {
        ::unlink(ours.constData());
        return outcome;
    };
    beforeReplace();
    if (!ffExchange(ours, live)) {
        const int code = errno;
        if (code == ENOENT)
            return dropped(FfTry::changed); // taken away since it was read
        if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP)
            return dropped(ffFailed(code));
        // A volume that cannot swap: the last look is right before a plain rename.
        if (!ffSameAsRead(target, kind, read))
            return dropped(FfTry::changed);
        if (::rename(ours.constData(), live.constData()) != 0)
            return dropped(ffFailed(errno));
        return FfTry::done;
    }
    if (ffSwappedHook())
        ffSwappedHook()(target);
    // The file that was in place now has the temporary's name.
    FfAside old(ours, limit);
    if (!old.isOpen()) {
        const int code = errno;
        ffExchange(ours, live);
        return dropped(ffFailed(code));
    }
    const std::optional<QByteArray> now = old.settle();
    if (old.keptOpen()) {
        ffSwapBack(old, ours, live, bytes, mode, limit);
        return FfRefusal{ForeignFile::Result::Kind::refused, ForeignFile::heldOpen};
    }
    // A link moved to another file counts as a change as well.
    const bool linkMoved = target != path && QFileInfo(path).canonicalFilePath() != target;
    if (!linkMoved && now && (*now == read.bytes || (lastTry && now->startsWith(read.bytes)))) {
        // What a late writer still put into it goes onto the end of ours.
        if (auto error = old.retire(now, read.bytes, live, mode))
            return ffFailed(error->code);
        return FfTry::done;
    }
    ffSwapBack(old, ours, live, bytes, mode, limit);
    return FfTry::changed;
}

FfOutcome ffRemove(const QString &path, const QString &target, SettingsFile::Kind kind,
                   const SettingsFile::ReadResult &read, int mode, bool lastTry,
                   const std::function<void()> &beforeReplace)
{
    const QByteArray live = QFile::encodeName(target);
    const QByteArray aside = ffAsideName(target);
    const qint64 limit = SettingsFile::limit(kind);
    beforeReplace();
    if (auto error = FileSystem::renameNoReplace(live, aside))
        return error->code == ENOENT ? FfOutcome(FfTry::changed) : FfOutcome(ffFailed(error->code));
    FfAside old(aside, limit);
    const std::optional<QByteArray> now = old.isOpen() ? old.settle() : std::nullopt;
    const bool linkMoved = target != path && QFileInfo(path).canonicalFilePath() != target;
    if (!old.keptOpen() && !linkMoved && now && (*now == read.bytes || (lastTry && now->startsWith(read.bytes)))) {
        // What was appended to it meanwhile makes the file again, holding only theirs.
        if (auto error = old.retire(now, read.bytes, live, mode))
            return ffFailed(error->code);
        return FfTry::done;
    }
    // Changed: back it goes. Where another program made a new file meanwhile, that one's bytes
    // are carried onto the old one.
    old.letGo();
    if (FileSystem::renameNoReplace(aside, live)) {
        if (!ffExchange(aside, live)) {
            ffKeepBeside(live, now.value_or(QByteArray()));
            ::unlink(aside.constData());
        } else {
            FfAside newcomer(aside, limit);
            if (newcomer.isOpen())
                newcomer.retire(newcomer.settle(), {}, live, mode);
        }
    }
    if (old.keptOpen())
        return FfRefusal{ForeignFile::Result::Kind::refused, ForeignFile::heldOpen};
    return FfTry::changed;
}

// A file with other hard links: written over its own bytes. While we write, no other program has
// it open where the volume gives us the lease that says so; the old bytes go back when the write
// fails part way.
FfOutcome ffWriteInPlace(const QString &path, const QString &target, const SettingsFile::ReadResult &read,
                         QByteArray bytes, qint64 limit, bool lastTry, const std::function<void()> &beforeReplace)
{
    beforeReplace();
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FfOutcome(FfTry::changed) : FfOutcome(ffFailed(errno));
    const FfHold hold = ffLease(fd, F_WRLCK);
    const auto finish = [&](FfOutcome outcome) {
        if (hold == FfHold::leased)
            ffUnlease(fd);
        ::close(fd);
        return outcome;
    };
    // The other names of a hard-linked file see only a write into it, which no swap can undo:
    // the last look is right before it, on the file itself.
    const std::optional<QByteArray> now = ffReadAll(fd, limit);
    const bool linkMoved = target != path && QFileInfo(path).canonicalFilePath() != target;
    if (!now || linkMoved || !(*now == read.bytes || (lastTry && now->startsWith(read.bytes))))
        return finish(FfTry::changed);
    // On the last try, lines appended meanwhile go onto the end of ours.
    bytes += now->mid(read.bytes.size());
    if (ffWriteAt(fd, bytes, 0) && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0)
        return finish(FfTry::done);
    const int code = errno;
    // Shorter first, which frees what the new text took, then the old bytes over their own blocks.
    const bool restored = ::ftruncate(fd, now->size()) == 0 && ffWriteAt(fd, *now, 0) && ::fsync(fd) == 0;
    if (!restored) {
        Log::error(QStringLiteral("files"), QStringLiteral("%1: the write failed (%2) and the old text could not be put back")
                                                .arg(target, FileSystem::errorText(code)));
        return finish(FfRefusal{ForeignFile::Result::Kind::failed,
                                FileSystem::errorText(code) +
                                    QStringLiteral("; eski hâli de geri yazılamadı, bozuk kalmış olabilir"),
                                0});
    }
    return finish(ffFailed(code));
}

} // namespace

namespace ForeignFile {

void setReplaceHook(std::function<void(const QString &)> hook)
{
    ffReplaceHook() = std::move(hook);
}

void setSwappedHook(std::function<void(const QString &)> hook)
{
    ffSwappedHook() = std::move(hook);
}

bool changedAfterAMoment(const QString &path, SettingsFile::Kind kind, const std::optional<QByteArray> &bytes)
{
    // Time for a writer to finish what it was writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const SettingsFile::ReadResult again = SettingsFile::readBounded(path, kind, SettingsFile::Links::follow);
    if (again.state == SettingsFile::State::damaged)
        return false;
    return again.state == SettingsFile::State::read ? bytes != again.bytes : bytes.has_value();
}

Result rewrite(const QString &path, SettingsFile::Kind kind, const Transform &transform, const Hooks &hooks)
{
    const auto stop = [&](Result::Kind how, const QString &why, int code = 0, const QString &target = {}) {
        Result result;
        result.kind = how;
        result.why = why;
        result.code = code;
        result.target = target.isEmpty() ? path : target;
        return result;
    };
    constexpr int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // A file kept as a link (dotfile managers do this) is rewritten where it points.
        QString target = path;
        const QFileInfo info(path);
        if (info.isSymLink() && !info.exists())
            return stop(Result::Kind::refused, danglingLink);
        if (info.isSymLink())
            target = info.canonicalFilePath();

        // Only a missing file counts as empty: rewriting one we could not read would leave our
        // lines alone in place of the user's.
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(target, kind, SettingsFile::Links::follow);
        if (read.state == SettingsFile::State::damaged)
            return stop(Result::Kind::failed, SettingsFile::problemText(read),
                        read.problem == SettingsFile::Problem::error ? read.code : 0, target);
        const bool existed = read.state == SettingsFile::State::read;
        const Edit edit = transform(existed ? std::optional<QByteArray>(read.bytes) : std::nullopt);
        if (!edit.refusal.isEmpty() || !edit.failure.isEmpty()) {
            // A file read while another program was writing it can look broken: what it holds a
            // moment later, if that differs, is judged again.
            if (attempt < attempts - 1 &&
                changedAfterAMoment(target, kind, existed ? std::optional<QByteArray>(read.bytes) : std::nullopt))
                continue;
            return edit.refusal.isEmpty() ? stop(Result::Kind::failed, edit.failure, 0, target)
                                          : stop(Result::Kind::refused, edit.refusal, 0, target);
        }
        if (edit.kind == Edit::Kind::keep ||
            (edit.kind == Edit::Kind::write && existed && edit.bytes == read.bytes) ||
            (edit.kind == Edit::Kind::remove && !existed)) {
            Result result;
            result.target = target;
            return result;
        }

        int mode = hooks.createMode;
        bool inPlace = false;
        int like = -1; // the file read, for its owner and attributes
        if (existed) {
            like = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (like >= 0 && ::fstat(like, &st) == 0) {
                mode = st.st_mode & 07777;
                // The user made it read-only; a rename would go around that.
                if (!(st.st_mode & S_IWUSR) || ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
                    ::close(like);
                    return stop(Result::Kind::refused, readOnly, 0, target);
                }
                // A rename would leave the other names of a hard-linked file with the old text.
                inPlace = st.st_nlink > 1;
            }
            if (hooks.beforeWrite)
                if (const auto why = hooks.beforeWrite(target)) {
                    if (like >= 0)
                        ::close(like);
                    return stop(Result::Kind::failed, *why, 0, target);
                }
        } else if (const QString folder = QFileInfo(target).absolutePath(); !QFileInfo(folder).isDir()) {
            if (auto error = FileSystem::makePath(folder, 0700))
                return stop(Result::Kind::failed, error->message, error->code, folder);
        }

        const auto beforeReplace = [&] {
            if (hooks.beforeReplace)
                hooks.beforeReplace(target);
            if (ffReplaceHook())
                ffReplaceHook()(target);
        };
        FfOutcome outcome = FfTry::done;
        if (edit.kind == Edit::Kind::remove) {
            outcome = ffRemove(path, target, kind, read, mode, attempt == attempts - 1, beforeReplace);
        } else if (inPlace) {
            // Our own descriptor would count as another program's: no lease with it open.
            ::close(std::exchange(like, -1));
            outcome = ffWriteInPlace(path, target, read, edit.bytes, SettingsFile::limit(kind), attempt == attempts - 1,
                                     beforeReplace);
        } else if (existed) {
            outcome = ffSwapIn(path, target, kind, read, edit.bytes, mode, like, attempt == attempts - 1,
                               beforeReplace);
        } else {
            // Nothing to swap with: it goes in only where nothing came meanwhile.
            const auto made = ffMakeReplacement(target, edit.bytes, mode, -1);
            if (const auto *refusal = std::get_if<FfRefusal>(&made)) {
                outcome = *refusal;
            } else {
                const QByteArray ours = std::get<FfMade>(made).name;
                beforeReplace();
                if (const int refused = CopyCore::renameNoReplace(ours.constData(), QFile::encodeName(target).constData())) {
                    ::unlink(ours.constData());
                    outcome = refused == EEXIST ? FfOutcome(FfTry::changed) : FfOutcome(ffFailed(refused));
                }
            }
        }
        if (like >= 0)
            ::close(like);
        if (const auto *refusal = std::get_if<FfRefusal>(&outcome))
            return stop(refusal->kind, refusal->why, refusal->code, target);
        if (std::get<FfTry>(outcome) == FfTry::changed) {
            Log::notice(QStringLiteral("files"),
                        QStringLiteral("%1 changed while being rewritten; reading it again").arg(path));
            continue;
        }

        if (hooks.readBack) {
            const SettingsFile::ReadResult after =
                SettingsFile::readBounded(target, kind, SettingsFile::Links::follow);
            const std::optional<QByteArray> bytes = after.state == SettingsFile::State::read
                                                        ? std::optional<QByteArray>(after.bytes)
                                                        : std::nullopt;
            if (const auto why = hooks.readBack(bytes))
                return stop(Result::Kind::failed, *why, 0, target);
        }
        Result result;
        result.kind = edit.kind == Edit::Kind::remove ? Result::Kind::removed : Result::Kind::written;
        result.created = !existed;
        result.target = target;
        return result;
    }
    return stop(Result::Kind::refused, keepsChanging);
}

} // namespace ForeignFile
