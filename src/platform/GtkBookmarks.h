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
// Appends a line for each folder of `added` not listed yet and drops the lines of the folders of
// `removed`; every other line is kept as it was. Through the bounded reader; the file is replaced
// whole, never written in place.
std::optional<FileSystem::Error> change(const QList<QByteArray> &added, const QList<QByteArray> &removed);

} // namespace GtkBookmarks
