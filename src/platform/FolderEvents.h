#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Events on one folder's own node (entries created, deleted or moved, attributes, the folder
// itself deleted, moved or unmounted) and its entry in its parent (removed or moved away, said at
// once even while the folder is held open), over an inotify descriptor of its own. Events are read and
// reported on the thread that created the watch (the main thread).
class FolderEvents
{
public:
    using Handler = std::function<void()>;

    // Starts watching; isValid() is false when the folder cannot be watched.
    FolderEvents(const QString &path, Handler onEvent);
    ~FolderEvents(); // closes the descriptor

    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    void drain();

    int m_fd = -1;
    int m_parentWatch = -1;
    QByteArray m_name; // the folder's name in its parent
    Handler m_onEvent;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
