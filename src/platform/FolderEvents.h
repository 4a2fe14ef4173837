#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Events on one folder's own node (entries created, deleted or moved, attributes, the folder
// itself deleted, moved or unmounted), over an inotify descriptor of its own. Events are read and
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
    Handler m_onEvent;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
