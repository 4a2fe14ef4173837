#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What the installed AppStream metadata says of an application: who made it and its newest
// release. Metadata files are read through the bounded reader, a few megabytes each, a few
// thousand per folder; what cannot be read says nothing.
namespace AppStream {

struct Component
{
    QString id;
    // The desktop-file ids it describes, without ".desktop": its launchables, else its own id.
    QStringList desktopIDs;
    QString developer;              // the Turkish name where the file has one
    std::optional<QString> version; // of the newest release (they are listed newest first)
};

inline constexpr qint64 fileLimit = 2 * 1024 * 1024;
inline constexpr int folderLimit = 4000;

std::optional<Component> parse(const QByteArray &xml);
std::optional<Component> read(const QString &file);
// Developer names by desktop-file id, from the metainfo and appdata folders of each data folder;
// an earlier folder's name wins, as an earlier folder's entry does.
QHash<QString, QString> developers(const QStringList &dataFolders);

} // namespace AppStream
