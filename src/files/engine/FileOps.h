#pragma once

#include "shared/FileError.h"
#include "files/engine/TransferDecision.h"
#include "platform/Dispatch.h"
#include "platform/Trash.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Dialogs;
class FilesUndo;
class NotificationCenter;
class TransferCenter;

// Every change the file-manager windows make to files: rename, Trash (and deletion after
// confirmation where there is no Trash), new items, aliases and transfers, each undoable.
// Called on the main thread; `window` is the request's window (a widget) or none. Alerts go
// through `dialogs`, transfers to `transfers`, every change is recorded in `undo` and announced
// on `notifications`; none of them is used while the operations are composed.
class FileOps
{
public:
    // The answers of the question on deleting where there is no Trash, by its buttons.
    enum class DeleteAnswer
    {
        cancel,
        deletePermanently,
    };

    FileOps(Dialogs &dialogs, TransferCenter &transfers, FilesUndo &undo, NotificationCenter &notifications);

    enum class NewKind
    {
        folder,
        text,
        markdown
    };

    static inline const QString didChangeNotification = QStringLiteral("TessaranFilesDidChange");
    static inline const QString defaultErrorTitle = QStringLiteral("İşlem tamamlanamadı");

    // While set, showError and showNotice append their message here instead of showing an alert.
    std::optional<QStringList> errorCapture;

    std::optional<QUrl> rename(const QUrl &url, const QString &name, QObject *window = nullptr);
    void trash(const QList<QUrl> &urls, QObject *window = nullptr);
    std::optional<QUrl> newItem(NewKind kind, const QUrl &folder, QObject *window = nullptr);
    void makeAliases(const QList<QUrl> &urls, QObject *window = nullptr);
    // Copies or moves on a job of the transfer center.
    void transfer(const QList<QUrl> &sources, const QUrl &destination, TransferKind kind, QObject *window = nullptr);

    void showError(const QString &message, const QString &title = defaultErrorTitle, QObject *window = nullptr);
    // The same alert for what went well but should be known.
    void showNotice(const QString &message, const QString &title, QObject *window = nullptr);
    // Renames without replacing anything; a case-only change of one item's name is allowed.
    // Does not cross volumes (EXDEV).
    static std::optional<FileError> moveItem(const QString &from, const QString &to);
    static std::optional<FileError> moveItem(const QByteArray &from, const QByteArray &to);
    void postDidChange(const QList<QUrl> &urls);
    // The notification's object as a list of URLs.
    static QList<QUrl> changedURLs(const QVariant &object);

    Dispatch::SerialQueue &queue() { return m_queue; }
    // Blocks until what was queued so far has run, and its results reached the main queue.
    void waitUntilIdle();

    // Seam: how an item goes to the Trash.
    using TrashFunction = std::function<FileSystem::Trashed(const QString &path)>;
    void setTrashFunction(TrashFunction fn) { m_trash = std::move(fn); }
    FileSystem::Trashed moveToTrash(const QString &path) const;
    FileSystem::Trashed moveToTrash(const QByteArray &path) const;

private:
    void showAlert(const QString &message, const QString &title, QObject *window, bool warning);
    void offerDeletion(const QList<QByteArray> &paths, QObject *window);

    Dialogs &m_dialogs;
    TransferCenter &m_transfers;
    FilesUndo &m_undo;
    NotificationCenter &m_notifications;
    QObject m_alive; // results of the queue reach the main thread only while this lives
    Dispatch::SerialQueue m_queue;
    TrashFunction m_trash;
};
