#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// GTK's bookmarks ($XDG_CONFIG_HOME/gtk-3.0/bookmarks, one "URI[ label]" a line): the folders
// every GTK file dialog and the other file managers list beside their places.
namespace GtkBookmarks {

QString filePath();
// The local folders listed, in order (their paths' bytes).
QList<QByteArray> folders();

struct Changed
{
    std::optional<FileSystem::Error> error;
    QList<QByteArray> added;   // the folders of `add` whose line this change wrote
    QList<QByteArray> removed; // the folders of `drop` whose line it took out
};
// Appends a line for each folder of `add` not listed yet, and takes out for each folder of `drop`
// the line as `add` writes it (its URI alone): a line with a label, or another form of the URI,
// is the user's and stays, and so does every other line. The file is the user's: its links, mode
// and the other programs' changes made meanwhile are kept (ForeignFile).
Changed change(const QList<QByteArray> &add, const QList<QByteArray> &drop);

} // namespace GtkBookmarks
