#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// Files on the general pasteboard for copy and cut. A cut counts while the pasteboard has not
// changed since and still carries the cut marker. Main thread.
namespace FilesClipboard {

inline const QString cutType = QStringLiteral("com.zelvantoria.quorrendel.files.cut");
inline const QString didChangeNotification = QStringLiteral("TessaranFilesClipboardDidChange");

struct Contents
{
    QList<QUrl> urls;
    bool isCut = false;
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
