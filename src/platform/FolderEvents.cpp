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
    const QByteArray native = QFile::encodeName(path);
    constexpr uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF
                              | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
    if (::inotify_add_watch(fd, native.constData(), mask) < 0) {
        ::close(fd);
        return;
    }
    // While anyone holds the folder open (a window following it through renames does), its
    // removal sends the folder's own watch nothing: the kernel says it only once the last holder
    // lets go. The parent's entry going is said at once.
    QByteArray trimmed = native;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash >= 0 && slash + 1 < trimmed.size()) {
        m_name = trimmed.mid(slash + 1);
        const QByteArray parent = slash == 0 ? QByteArray("/") : trimmed.left(slash);
        m_parentWatch = ::inotify_add_watch(fd, parent.constData(), IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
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
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            // Of the parent's entries only the folder's own counts; its siblings are not shown.
            if (m_parentWatch >= 0 && event->wd == m_parentWatch
                && QByteArrayView(event->name, qstrnlen(event->name, event->len)) != m_name)
                continue;
            any = true;
        }
    }
    if (any && m_onEvent)
        m_onEvent();
}
