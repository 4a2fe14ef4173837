#include "shared/NewFileFactory.h"

#include "platform/CopyItem.h"
#include "shared/UniqueCreate.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace NewFileFactory {

NewFileResult create(const NewFileType &type, const QString &folder, const std::optional<QString> &blankDocument)
{
    if (!FileSystem::isDirectory(folder))
        return NewFileError::notADirectory(folder);

    std::function<std::optional<FileSystem::Error>(const QString &)> make;
    switch (type.content.kind) {
    case NewFileContent::Kind::folder:
        make = [](const QString &path) -> std::optional<FileSystem::Error> {
            if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
                return FileSystem::Error{errno, FileSystem::errorText(errno)};
            return std::nullopt;
        };
        break;
    case NewFileContent::Kind::iwork:
        if (!blankDocument || !FileSystem::exists(*blankDocument))
            return NewFileError::needsApp(type.content.payload);
        make = [source = *blankDocument](const QString &path) { return FileSystem::copyItem(source, path); };
        break;
    default: {
        // Umask-filtered 0666, the mode any new file gets by default.
        const QByteArray bytes = type.content.data().value_or(QByteArray());
        make = [bytes](const QString &path) { return FileSystem::createExclusive(path, bytes, 0666); };
        break;
    }
    }

    const UniqueCreate::Outcome outcome = UniqueCreate::inFolder(folder, type.baseName, type.ext, make);
    if (outcome.error) {
        const bool written = type.content.kind != NewFileContent::Kind::folder && type.content.kind != NewFileContent::Kind::iwork;
        return NewFileError::writeFailed(written ? outcome.path : outcome.error->message);
    }
    if (type.executable && ::chmod(QFile::encodeName(outcome.path).constData(), 0755) != 0)
        return NewFileError::writeFailed(FileSystem::errorText(errno));
    return outcome.path;
}

} // namespace NewFileFactory
