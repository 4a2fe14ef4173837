#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

class NotificationCenter;
class Pasteboard;

// Files on the pasteboard for copy and cut. A cut counts while the pasteboard has not changed
// since and still carries the cut marker. Beside our own marker, a cut or copy is also written
// in the forms other file managers read, and a cut they made there is pasted as a move.
// Main thread.
class FilesClipboard
{
public:
    static inline const QString cutType = QStringLiteral("com.zelvantoria.quorrendel.files.cut");
    // "cut" or "copy", then one file URL a line: GNOME's file managers and those built like them.
    static inline const QString gnomeCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");
    // "1" for a cut: KDE's file managers (the URLs go as text/uri-list).
    static inline const QString kdeCutSelectionType = QStringLiteral("application/x-kde-cutselection");
    static inline const QString didChangeNotification = QStringLiteral("TessaranFilesClipboardDidChange");

    struct Contents
    {
        QList<QUrl> urls;
        bool isCut = false;     // a paste moves
        bool isForeign = false; // the cut was made by another file manager
    };

    // Remembers no cut: a cut of an earlier run is pasted as a copy.
    FilesClipboard(Pasteboard &pasteboard, NotificationCenter &notifications);

    void write(const QList<QUrl> &urls, bool cut);
    Contents read() const;
    bool canPaste() const;
    bool isCut(const QUrl &url);
    void clearCut();

    int cutChangeCount() const { return m_cutChangeCount; }

private:
    bool ownCutValid() const;

    Pasteboard &m_pasteboard;
    NotificationCenter &m_notifications;
    int m_cutChangeCount = -1;
    QSet<QString> m_cutPaths;
};
