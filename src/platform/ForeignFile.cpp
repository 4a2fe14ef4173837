#include "platform/ForeignFile.h"

#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString &)> &ffReplaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Whether the file is still what `read` found: the same file with the same bytes, or still
// missing. Not its status time, which a rename changes.
bool ffSameAsRead(const QString &path, SettingsFile::Kind kind, const SettingsFile::ReadResult &read)
{
    const SettingsFile::ReadResult now = SettingsFile::readBounded(path, kind, SettingsFile::Links::follow);
    if (now.state != read.state)
        return false;
    return now.state == SettingsFile::State::missing ||
           (now.stamp.device == read.stamp.device && now.stamp.inode == read.stamp.inode &&
            now.bytes == read.bytes);
}

// Takes the file away only while it is the one read: moved aside first, looked at there, and
// put back when it changed.
std::optional<FileSystem::Error> ffRemove(const QString &target,
                                          const std::function<bool(const QString &)> &asRead)
{
    const QString aside = target + QStringLiteral(".tessaran-remove");
    if (auto error = FileSystem::renameNoReplace(target, aside))
        return error;
    if (asRead(aside)) {
        if (::unlink(QFile::encodeName(aside).constData()) != 0)
            return FileSystem::Error{errno, FileSystem::errorText(errno)};
        return std::nullopt;
    }
    if (auto error = FileSystem::renameNoReplace(aside, target))
        return error; // a newer file took the name: both are kept
    return FileSystem::Error{ECANCELED, FileSystem::errorText(ECANCELED)};
}

} // namespace

namespace ForeignFile {

void setReplaceHook(std::function<void(const QString &)> hook)
{
    ffReplaceHook() = std::move(hook);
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
        if (!edit.refusal.isEmpty())
            return stop(Result::Kind::refused, edit.refusal, 0, target);
        if (!edit.failure.isEmpty())
            return stop(Result::Kind::failed, edit.failure, 0, target);
        if (edit.kind == Edit::Kind::keep ||
            (edit.kind == Edit::Kind::write && existed && edit.bytes == read.bytes) ||
            (edit.kind == Edit::Kind::remove && !existed)) {
            Result result;
            result.target = target;
            return result;
        }

        int mode = hooks.createMode;
        bool inPlace = false;
        if (existed) {
            struct stat st;
            if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
                mode = st.st_mode & 07777;
                // The user made it read-only; a rename would go around that.
                if (!(st.st_mode & S_IWUSR) || ::access(QFile::encodeName(target).constData(), W_OK) != 0)
                    return stop(Result::Kind::refused, readOnly, 0, target);
                // A rename would leave the other names of a hard-linked file with the old text.
                inPlace = st.st_nlink > 1;
            }
            if (hooks.beforeWrite)
                if (const auto why = hooks.beforeWrite(target))
                    return stop(Result::Kind::failed, *why, 0, target);
        } else if (const QString folder = QFileInfo(target).absolutePath(); !QFileInfo(folder).isDir()) {
            if (auto error = FileSystem::makePath(folder, 0700))
                return stop(Result::Kind::failed, error->message, error->code, folder);
        }

        bool changed = false;
        const auto beforeReplace = [&] {
            if (hooks.beforeReplace)
                hooks.beforeReplace(target);
            if (ffReplaceHook())
                ffReplaceHook()(target);
        };
        // `file` is the file as it left its place (or the file itself, when nothing is swapped).
        const auto asRead = [&](const QString &file) {
            // A link moved to another file counts as a change as well.
            changed = (target != path && QFileInfo(path).canonicalFilePath() != target) ||
                      !ffSameAsRead(file, kind, read);
            return !changed;
        };
        std::optional<FileSystem::Error> error;
        if (edit.kind == Edit::Kind::remove) {
            beforeReplace();
            error = ffRemove(target, asRead);
        } else if (!inPlace) {
            error = FileSystem::exchangeWrite(target, edit.bytes, mode, asRead, beforeReplace);
        } else {
            // The other names of a hard-linked file see only a write into it, which no swap can
            // undo: the last look is right before it.
            beforeReplace();
            if (asRead(target))
                error = FileSystem::writeInPlace(target, edit.bytes);
        }
        if (changed) {
            Log::notice(QStringLiteral("files"),
                        QStringLiteral("%1 changed while being rewritten; reading it again").arg(path));
            continue;
        }
        if (error)
            return stop(Result::Kind::failed, error->message, error->code, target);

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
