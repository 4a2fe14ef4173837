#include "contextmenu/FileManagerActions.h"

QString toString(ActionsState state)
{
    switch (state) {
    case ActionsState::registered:
        return QStringLiteral("registered");
    case ActionsState::notRegistered:
        return QStringLiteral("notRegistered");
    case ActionsState::stale:
        return QStringLiteral("stale");
    }
    return QString();
}

namespace FileManagerActions {

QString formatId(FileManagerFormat format)
{
    switch (format) {
    case FileManagerFormat::fileManagerActions:
        return QStringLiteral("file-manager");
    case FileManagerFormat::dolphin:
        return QStringLiteral("dolphin");
    case FileManagerFormat::nemo:
        return QStringLiteral("nemo");
    case FileManagerFormat::thunar:
        return QStringLiteral("thunar");
    case FileManagerFormat::nautilus:
        return QStringLiteral("nautilus");
    }
    return QString();
}

QString title(FileManagerFormat format)
{
    switch (format) {
    case FileManagerFormat::fileManagerActions:
        return QStringLiteral("PCManFM-Qt ve Caja");
    case FileManagerFormat::dolphin:
        return QStringLiteral("Dolphin");
    case FileManagerFormat::nemo:
        return QStringLiteral("Nemo");
    case FileManagerFormat::thunar:
        return QStringLiteral("Thunar");
    case FileManagerFormat::nautilus:
        return QStringLiteral("Nautilus");
    }
    return QString();
}

QList<FileManagerInfo> fileManagers()
{
    QList<FileManagerInfo> list;
    for (FileManagerFormat format : allFormats)
        list.append({format, title(format), false});
    return list;
}

QList<FileManagerFormat> presentFormats()
{
    QList<FileManagerFormat> formats;
    for (const FileManagerInfo &info : fileManagers())
        if (info.present)
            formats.append(info.format);
    return formats;
}

std::optional<QString> extensionExecutable()
{
    return std::nullopt;
}

WriteResult write(const ContextMenuConfig &, const QString &, const QList<FileManagerFormat> &)
{
    return {};
}

QStringList remove(const QList<FileManagerFormat> &)
{
    return {};
}

ActionsState state(FileManagerFormat, const ContextMenuConfig &, const QString &)
{
    return ActionsState::notRegistered;
}

} // namespace FileManagerActions
