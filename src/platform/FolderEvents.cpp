#include "platform/FolderEvents.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

FolderEvents::FolderEvents(const QString &path, Handler onEvent)
    : m_onEvent(std::move(onEvent))
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    constexpr uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF
                              | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
    if (::inotify_add_watch(fd, QFile::encodeName(path).constData(), mask) < 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
}

FolderEvents::~FolderEvents()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderEvents::drain()
{
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        any = true;
    }
    if (any && m_onEvent)
        m_onEvent();
}
