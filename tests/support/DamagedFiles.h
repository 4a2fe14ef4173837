#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

// The states a careless disk or another process leaves a settings file in, for tests that check
// such a file is read as absent within moments and kept (moved aside) rather than written over.
namespace DamagedFiles {

enum class Kind
{
    bytes,      // a regular file holding `bytes` (truncated, garbage, the wrong type…)
    unreadable, // a regular file holding `bytes`, mode 000 (root reads it all the same)
    fifo,       // a named pipe: a blocking open would hang
    zeroLink,   // a symbolic link to /dev/zero: an unbounded read would eat the memory
    folder,
    huge, // a sparse file of 100 MB: a read without a cap would take long and fill the memory
};

struct Case
{
    const char *name;
    Kind kind;
    QByteArray bytes;
};

inline bool make(const Case &c, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    switch (c.kind) {
    case Kind::bytes:
    case Kind::unreadable: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size())
            return false;
        file.close();
        return c.kind == Kind::bytes || ::chmod(name.constData(), 0) == 0;
    }
    case Kind::fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Kind::zeroLink:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Kind::folder:
        return QDir().mkpath(path);
    case Kind::huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(100LL * 1024 * 1024);
    }
    }
    return false;
}

// The names the file was moved aside to ("<name>.bozuk-…").
inline QStringList setAside(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".bozuk-*")},
                   QDir::AllEntries | QDir::System | QDir::Hidden);
}

// Whether what was set aside is still what `make` put there.
inline bool keptAsMade(const Case &c, const QString &movedPath)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(movedPath).constData(), &st) != 0)
        return false;
    switch (c.kind) {
    case Kind::bytes:
    case Kind::unreadable: {
        ::chmod(QFile::encodeName(movedPath).constData(), 0600);
        QFile file(movedPath);
        return S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly) && file.readAll() == c.bytes;
    }
    case Kind::fifo:
        return S_ISFIFO(st.st_mode);
    case Kind::zeroLink:
        return S_ISLNK(st.st_mode) && QFileInfo(movedPath).symLinkTarget() == QLatin1String("/dev/zero");
    case Kind::folder:
        return S_ISDIR(st.st_mode);
    case Kind::huge:
        return S_ISREG(st.st_mode) && st.st_size == 100LL * 1024 * 1024;
    }
    return false;
}

// Root reads a mode-000 file: that case only shows something for other users.
inline bool applies(const Case &c)
{
    return c.kind != Kind::unreadable || ::geteuid() != 0;
}

} // namespace DamagedFiles
