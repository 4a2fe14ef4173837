#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileSystem::Error trashError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

// A folder of the Trash: created 0700 when missing; an existing one must be a real folder of ours.
std::optional<FileSystem::Error> trashEnsureFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return std::nullopt;
    if (errno != EEXIST)
        return trashError(errno);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return trashError(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return trashError(EPERM);
    return std::nullopt;
}

// The root of the mount that holds `path`: the last ancestor on the same device.
QString trashMountRoot(const QString &path, dev_t device)
{
    QString current = QDir::cleanPath(path);
    for (;;) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash <= 0 ? QStringLiteral("/") : current.left(slash);
        struct stat st
        {
        };
        if (parent == current || ::stat(QFile::encodeName(parent).constData(), &st) != 0 ||
            st.st_dev != device)
            return current;
        current = parent;
    }
}

QString trashCandidate(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral(" (%1)").arg(n);
    return name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot);
}

} // namespace

namespace FileSystem {

QString homeTrashFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base =
        dataHome.startsWith(QLatin1Char('/')) ? dataHome : homeFolder() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Trash");
}

Trashed moveToTrash(const QString &pathIn)
{
    const QString path = QDir::cleanPath(QDir(pathIn).absolutePath());
    struct stat item
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0)
        return {{}, trashError(errno)};

    QString trash = homeTrashFolder();
    QString recordedPath = path; // absolute in the home trash, relative to the mount elsewhere
    if (auto error = makePath(QFileInfo(trash).absolutePath(), 0700))
        return {{}, error};
    if (auto error = trashEnsureFolder(trash))
        return {{}, error};
    struct stat trashStat
    {
    };
    if (::stat(QFile::encodeName(trash).constData(), &trashStat) != 0)
        return {{}, trashError(errno)};
    if (trashStat.st_dev != item.st_dev) {
        const QString top = trashMountRoot(path, item.st_dev);
        trash = (top == QStringLiteral("/") ? QString() : top) + QStringLiteral("/.Trash-") +
                QString::number(::getuid());
        recordedPath = path.mid(top == QStringLiteral("/") ? 1 : top.size() + 1);
        if (auto error = trashEnsureFolder(trash))
            return {{}, error};
    }
    for (const QString &sub : {QStringLiteral("/files"), QStringLiteral("/info")})
        if (auto error = trashEnsureFolder(trash + sub))
            return {{}, error};

    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recordedPath, "/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = trashCandidate(name, n);
        const QString infoPath = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        if (auto error = createExclusive(infoPath, info, 0600)) {
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        const QString target = trash + QStringLiteral("/files/") + candidate;
        if (auto error = renameNoReplace(path, target)) {
            QFile::remove(infoPath);
            if (error->code == EEXIST)
                continue;
            return {{}, error};
        }
        return {target, std::nullopt};
    }
    return {{}, trashError(EEXIST)};
}

} // namespace FileSystem
