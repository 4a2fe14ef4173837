#include "platform/LibraryMigration.h"

#include "platform/AppPaths.h"
#include "platform/CopyFile.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLmCategory = QStringLiteral("paths");

QString lmShown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

void lmError(LibraryMigration::Report &report, const QByteArray &path, int code)
{
    const QString line = QStringLiteral("Eski yerdeki dosya taşınamadı: %1: %2").arg(lmShown(path), FileSystem::errorText(code));
    report.errors.append(line);
    Log::errorToStderr(kLmCategory, line);
}

bool lmNewer(const struct stat &a, const struct stat &b)
{
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

int lmExchange(const QByteArray &a, const QByteArray &b)
{
    // A volume that cannot rename without replacing cannot exchange either.
    if (FileSystem::linklessVolume())
        return EINVAL;
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The same exchange by copies, where the two names are on different volumes: the new place's
// item is first copied beside the old one, so at every step each version exists somewhere.
int lmExchangeByCopies(const QByteArray &from, const QByteArray &to)
{
    const qsizetype slash = from.lastIndexOf('/');
    const QByteArray aside = from.left(slash + 1) + ".tessaran-older-" + QByteArray::number(::getpid()) + '-' +
                             from.mid(slash + 1);
    CopyFile::Options exclusive;
    if (const CopyFile::Result r = CopyFile::copyFile(to, aside, exclusive); r.error)
        return r.error;
    CopyFile::Options replace;
    replace.flags = CopyFile::all | CopyFile::noFollow;
    if (const CopyFile::Result r = CopyFile::copyFile(from, to, replace); r.error) {
        ::unlink(aside.constData());
        return r.error;
    }
    return ::rename(aside.constData(), from.constData()) == 0 ? 0 : errno;
}

void lmConflict(LibraryMigration::Report &report, const QByteArray &from, const QByteArray &to)
{
    struct stat old{}, current{};
    if (::lstat(from.constData(), &old) != 0 || ::lstat(to.constData(), &current) != 0)
        return lmError(report, from, errno);
    const bool sameKind = (old.st_mode & S_IFMT) == (current.st_mode & S_IFMT);
    if (!sameKind || !lmNewer(old, current)) {
        report.keptOld.append(lmShown(from));
        Log::notice(kLmCategory, QStringLiteral("Yeni yerde daha yeni ya da aynı yaşta bir kopya var; eskisi yerinde bırakıldı: %1 (%2)")
                                     .arg(lmShown(from), lmShown(to)));
        return;
    }
    int code = lmExchange(from, to);
    if (code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP)
        code = lmExchangeByCopies(from, to);
    if (code)
        return lmError(report, from, code);
    report.swapped.append(lmShown(from));
    Log::notice(kLmCategory, QStringLiteral("Eski yerdeki kopya daha yeniydi; yeni yere o alındı, öbürü eski yerde: %1 (%2)")
                                 .arg(lmShown(from), lmShown(to)));
}

void lmMove(LibraryMigration::Report &report, const QByteArray &from, const QByteArray &to);

void lmMerge(LibraryMigration::Report &report, const QByteArray &from, const QByteArray &to)
{
    DIR *dir = ::opendir(from.constData());
    if (!dir)
        return lmError(report, from, errno);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names))
        lmMove(report, from + '/' + name, to + '/' + name);
    // Gone only when everything in it went: a folder that still holds something stays.
    ::rmdir(from.constData());
}

void lmMove(LibraryMigration::Report &report, const QByteArray &from, const QByteArray &to)
{
    struct stat st{};
    if (::lstat(from.constData(), &st) != 0) {
        if (errno != ENOENT)
            lmError(report, from, errno);
        return;
    }
    if (S_ISSOCK(st.st_mode))
        return; // a socket is not data: its program is gone, a new one binds its own
    if (S_ISDIR(st.st_mode)) {
        struct stat there{};
        if (::lstat(to.constData(), &there) != 0) {
            if (errno != ENOENT)
                return lmError(report, to, errno);
            const auto failure = FileSystem::renameNoReplace(from, to);
            if (!failure) {
                ++report.moved;
                return;
            }
            if (failure->code == EXDEV) {
                if (::mkdir(to.constData(), st.st_mode & 07777) != 0 && errno != EEXIST)
                    return lmError(report, to, errno);
            } else if (failure->code != EEXIST) {
                return lmError(report, from, failure->code);
            }
            if (::lstat(to.constData(), &there) != 0)
                return lmError(report, to, errno);
        }
        if (!S_ISDIR(there.st_mode))
            return lmConflict(report, from, to);
        return lmMerge(report, from, to);
    }
    auto failure = FileSystem::renameNoReplace(from, to);
    if (failure && failure->code == EXDEV) {
        CopyFile::Options options;
        options.sourceStat = &st;
        const CopyFile::Result copied = CopyFile::copyFile(from, to, options);
        failure.reset();
        if (copied.error)
            failure = FileSystem::Error{copied.error, FileSystem::errorText(copied.error)};
        else if (::unlink(from.constData()) != 0)
            return lmError(report, from, errno); // both now: the copy is in use, the original stays
    }
    if (!failure) {
        ++report.moved;
        return;
    }
    if (failure->code == EEXIST)
        return lmConflict(report, from, to);
    lmError(report, from, failure->code);
}

void lmAdd(LibraryMigration::Report &into, const LibraryMigration::Report &part)
{
    into.moved += part.moved;
    into.keptOld += part.keptOld;
    into.swapped += part.swapped;
    into.errors += part.errors;
}

} // namespace

namespace LibraryMigration {

Report moveItem(const QString &from, const QString &to)
{
    Report report;
    lmMove(report, QFile::encodeName(from), QFile::encodeName(to));
    return report;
}

Report run(const QStringList &preferenceDomains, const QString &home)
{
    Report report;
    const QString config = AppPaths::configDir(home);
    const QByteArray mark = QFile::encodeName(config + QLatin1Char('/') + QLatin1String(markName));
    if (::access(mark.constData(), F_OK) == 0) {
        report.ranBefore = true;
        return report;
    }
    // Preferences: the domains' files and the copies of damaged ones kept aside beside them.
    const QString oldPreferences = AppPaths::legacyPreferencesDir(home);
    const QStringList preferenceFiles = [&] {
        QStringList files;
        DIR *dir = ::opendir(QFile::encodeName(oldPreferences).constData());
        if (!dir)
            return files;
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            for (const QString &domain : preferenceDomains) {
                const QString file = domain + QStringLiteral(".plist");
                if (name == file || name.startsWith(file + QStringLiteral(".bozuk-")))
                    files.append(name);
            }
        }
        ::closedir(dir);
        return files;
    }();
    const QString oldSupport = AppPaths::legacySupportDir(home);
    const QString oldCaches = AppPaths::legacyCachesDir(home);
    // A home that never held an earlier release: nothing to create, nothing to mark.
    if (preferenceFiles.isEmpty() && !FileSystem::exists(oldSupport) && !FileSystem::exists(oldCaches))
        return report;

    if (const auto error = FileSystem::makePath(config, 0700)) {
        lmError(report, QFile::encodeName(config), error->code);
        return report;
    }
    const int lockFd = ::open(QFile::encodeName(config).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) {
        lmError(report, QFile::encodeName(config), errno);
        if (lockFd >= 0)
            ::close(lockFd);
        return report;
    }
    // Another instance may have finished while this one waited.
    if (::access(mark.constData(), F_OK) == 0) {
        ::close(lockFd);
        report.ranBefore = true;
        return report;
    }

    const auto step = [&report](const QString &from, const QString &to) { lmAdd(report, moveItem(from, to)); };

    for (const QString &name : preferenceFiles)
        step(oldPreferences + QLatin1Char('/') + name, config + QLatin1Char('/') + name);

    // The support folder: data, except the token (runtime), the caches and the old sockets.
    const QString data = AppPaths::dataDir(home);
    const QString cache = AppPaths::cacheDir(home);
    QStringList supportEntries;
    if (DIR *dir = ::opendir(QFile::encodeName(oldSupport).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                supportEntries.append(QFile::decodeName(name));
        }
        ::closedir(dir);
    }
    for (const QString &name : std::as_const(supportEntries)) {
        const QString from = oldSupport + QLatin1Char('/') + name;
        if (name == QLatin1String("run"))
            continue;
        if (name == QLatin1String("Cache")) {
            if (const auto error = FileSystem::makePath(AppPaths::cacheHome(home), 0700))
                lmError(report, QFile::encodeName(cache), error->code);
            else
                step(from, cache);
        } else if (name == QLatin1String("session-token")) {
            FileSystem::Error error;
            if (const auto runtime = AppPaths::makeRuntimeDir(&error))
                step(from, *runtime + QLatin1Char('/') + name);
            else
                lmError(report, QFile::encodeName(AppPaths::runtimeDir()), error.code);
        } else if (const auto error = FileSystem::makePath(data, 0700)) {
            lmError(report, QFile::encodeName(data), error->code);
        } else {
            step(from, data + QLatin1Char('/') + name);
        }
    }
    ::rmdir(QFile::encodeName(oldSupport).constData());

    if (FileSystem::exists(oldCaches)) {
        if (const auto error = FileSystem::makePath(AppPaths::cacheHome(home), 0700))
            lmError(report, QFile::encodeName(cache), error->code);
        else
            step(oldCaches, cache);
    }

    if (report.errors.isEmpty()) {
        if (const auto error = FileSystem::createExclusive(QFile::decodeName(mark), QByteArray(), 0600);
            error && error->code != EEXIST)
            lmError(report, mark, error->code);
    }
    if (report.moved + report.swapped.size() > 0)
        Log::notice(kLmCategory, QStringLiteral("Eski yerlerden %1 öğe yeni klasörlere taşındı").arg(report.moved + report.swapped.size()));
    ::close(lockFd);
    return report;
}

} // namespace LibraryMigration
