#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <sys/stat.h>

// An alias file as the program wrote them before aliases became symbolic links: a marker line,
// then the target's URL, device and inode. Users still have them; they are still read.
namespace OldAliasFiles {

inline bool write(const QString &path, const QString &target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0)
        return false;
    const QByteArray bytes = "TessaranAlias 1\nurl=" + QUrl::fromLocalFile(target).toEncoded() + "\ndevice=" +
                             QByteArray::number(quint64(st.st_dev)) + "\ninode=" +
                             QByteArray::number(quint64(st.st_ino)) + "\n";
    return !FileSystem::createExclusive(path, bytes, 0644).has_value();
}

} // namespace OldAliasFiles
