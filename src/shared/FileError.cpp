#include "shared/FileError.h"

#include <cerrno>

FileError FileError::posix(int posixCode, const QString &path)
{
    FileError e;
    e.domain = posixDomain;
    e.code = posixCode;
    e.path = path;
    return e;
}

FileError FileError::cocoa(qint64 code, const QString &path)
{
    FileError e;
    e.code = code;
    e.path = path;
    return e;
}

FileError FileError::reading(int posixCode, const QString &path)
{
    qint64 code = readUnknown;
    if (posixCode == ENOENT)
        code = readNoSuchFile;
    else if (posixCode == EACCES || posixCode == EPERM)
        code = readNoPermission;
    FileError e = cocoa(code, path);
    e.underlying = std::make_shared<const FileError>(posix(posixCode));
    return e;
}

FileError FileError::writing(int posixCode, const QString &path)
{
    qint64 code = writeUnknown;
    switch (posixCode) {
    case ENOENT: code = noSuchFile; break;
    case EACCES:
    case EPERM: code = writeNoPermission; break;
    case EEXIST: code = writeFileExists; break;
    case ENOSPC:
    case EDQUOT: code = writeOutOfSpace; break;
    case EROFS: code = writeVolumeReadOnly; break;
    default: break;
    }
    FileError e = cocoa(code, path);
    e.underlying = std::make_shared<const FileError>(posix(posixCode));
    return e;
}

std::optional<int> FileError::posixCode() const
{
    if (domain == posixDomain)
        return int(code);
    if (underlying)
        return underlying->posixCode();
    return std::nullopt;
}

bool FileError::isCancelled() const
{
    return (domain == cocoaDomain && code == userCancelled) || (domain == posixDomain && code == ECANCELED);
}
