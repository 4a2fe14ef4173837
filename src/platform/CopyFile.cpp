#include "platform/CopyFile.h"

#include "platform/CopyCore.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool cfStatus(void *context, int64_t copied)
{
    return static_cast<const CopyFile::Options *>(context)->status(copied);
}

int cfFault(void *context, int64_t copied)
{
    return static_cast<const CopyFile::Options *>(context)->fault(copied);
}

void cfWritten(void *context, int fd)
{
    static_cast<const CopyFile::Options *>(context)->written(fd);
}

int cfMetadataFault(void *context, const char *call)
{
    return static_cast<const CopyFile::Options *>(context)->metadataFault(call);
}

} // namespace

namespace CopyFile {

Result copyFile(const QByteArray &from, const QByteArray &to, const Options &options)
{
    CopyCore::Options core;
    core.flags = options.flags;
    core.blockSize = options.blockSize;
    core.sync = options.sync;
    core.sourceStat = options.sourceStat;
    core.fromFolder = options.fromFolder;
    core.toFolder = options.toFolder;
    core.context = const_cast<Options *>(&options);
    // Only the seams that are set: the core copies differently when a fault seam is there.
    core.status = options.status ? cfStatus : nullptr;
    core.fault = options.fault ? cfFault : nullptr;
    core.written = options.written ? cfWritten : nullptr;
    core.metadataFault = options.metadataFault ? cfMetadataFault : nullptr;
    const CopyCore::Result copied = CopyCore::copyFile(from.constData(), to.constData(), core);
    Result result;
    result.error = copied.error;
    result.attributeError = copied.attributeError;
    result.ownerError = copied.ownerError;
    result.sourceChanged = copied.sourceChanged;
    result.destinationShort = copied.destinationShort;
    result.bareVolume = copied.bareVolume;
    result.sizeLimit = copied.sizeLimit;
    result.source = FileSystem::Stamp{copied.source.device, copied.source.inode, copied.source.size, copied.source.changed};
    return result;
}

int copy(const QString &fromPath, const QString &toPath, const Options &options)
{
    const Result result = copyFile(QFile::encodeName(fromPath), QFile::encodeName(toPath), options);
    return result.error ? result.error : result.attributeError;
}

int copyMetadata(const QByteArray &from, const QByteArray &to, int *ownerError, bool *bareVolume)
{
    return CopyCore::copyMetadata(from.constData(), to.constData(), ownerError, bareVolume);
}

int copyMetadata(const QString &fromPath, const QString &toPath)
{
    return copyMetadata(QFile::encodeName(fromPath), QFile::encodeName(toPath));
}

void setLinkThroughProc(bool on)
{
    CopyCore::setLinkThroughProc(on);
}

bool isTemporaryName(const QByteArray &name)
{
    return CopyCore::isTemporaryName(name.constData(), size_t(name.size()));
}

int removeStaleTemporaries(const QByteArray &folder)
{
    return CopyCore::removeStaleTemporaries(folder.constData());
}

} // namespace CopyFile
