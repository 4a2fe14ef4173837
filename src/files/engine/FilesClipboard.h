#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// Files on the general pasteboard for copy and cut. A cut counts while the pasteboard has not
// changed since and still carries the cut marker. Beside our own marker, a cut or copy is also
// written in the forms other file managers read, and a cut they made there is pasted as a move.
// Main thread.
namespace FilesClipboard {

inline const QString cutType = QStringLiteral("com.zelvantoria.quorrendel.files.cut");
// "cut" or "copy", then one file URL a line: GNOME's file managers and those built like them.
inline const QString gnomeCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");
// "1" for a cut: KDE's file managers (the URLs go as text/uri-list).
inline const QString kdeCutSelectionType = QStringLiteral("application/x-kde-cutselection");
inline const QString didChangeNotification = QStringLiteral("TessaranFilesClipboardDidChange");

struct Contents
{
    QList<QUrl> urls;
    bool isCut = false;     // a paste moves
    bool isForeign = false; // the cut was made by another file manager
};

void write(const QList<QUrl> &urls, bool cut);
Contents read();
bool canPaste();
bool isCut(const QUrl &url);
void clearCut();

int cutChangeCount();
// Forgets everything (tests; a new process starts so).
void reset();

} // namespace FilesClipboard
