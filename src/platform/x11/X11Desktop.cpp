#include "platform/x11/X11Desktop.h"

#include "platform/Workspace.h"
#include "platform/x11/X11DesktopActions.h"
#include "platform/x11/X11DesktopBackend.h"
#include "platform/x11/X11DesktopCapture.h"
#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11TrayIcons.h"
#include "platform/x11/X11WindowChanges.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

using namespace X11DesktopParts;

// --- opening ---

X11Desktop::X11Desktop() : m_backend(std::make_shared<Backend>(this)) {}

X11Desktop::~X11Desktop()
{
    m_backend->desktop = nullptr;
}

std::unique_ptr<X11Desktop> X11Desktop::open(QString *why, const QByteArray &display)
{
    std::unique_ptr<X11Desktop> desktop(new X11Desktop);
    QString reason;
    if (!desktop->connectTo(display, &reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    return desktop;
}

bool X11Desktop::connectTo(const QByteArray &display, QString *why)
{
    m_state = X11DesktopState::open(why, display);
    if (!m_state)
        return false;
    m_apps = std::make_unique<X11DesktopApps>(*m_state);
    m_actions = std::make_unique<X11DesktopActions>(*m_state, *m_apps);
    m_capture = std::make_unique<X11DesktopCapture>(*m_state);
    m_changes = std::make_unique<X11WindowChanges>(*m_state);
    // The applications first: the seen windows are the announcement's, which may read again.
    connect(m_state.get(), &X11DesktopState::adopted, this, [this](quint32 previousActive) {
        m_changes->noteSeen();
        m_apps->adopt(previousActive);
    });
    connect(m_state.get(), &X11DesktopState::changed, this, &X11Desktop::announce);
    connect(m_state.get(), &X11DesktopState::windowManagerChanged, this, &X11Desktop::windowManagerChanged);
    connect(m_apps.get(), &X11DesktopApps::terminated, this, &X11Desktop::applicationTerminated);
    m_state->listen();

    // What is there at the start was launched before us: no notices for it.
    m_apps->takeLaunched();
    m_changes->startFrom(frontmostApplicationPid());
    return true;
}

QString X11Desktop::windowManagerName() const
{
    return m_state->windowManagerName();
}

void X11Desktop::invalidate()
{
    m_state->invalidate();
}

int X11Desktop::stateReads() const
{
    return m_state->readCount();
}

int X11Desktop::ownThreadReads() const
{
    return m_state->ownReads();
}

int X11Desktop::readerUpdates() const
{
    return m_state->updatesTaken();
}

int X11Desktop::propertyReads() const
{
    return m_state->propertyReads();
}

int X11Desktop::placeReads() const
{
    return m_state->placeReads();
}

int X11Desktop::entryIconLookups() const
{
    return m_apps->entryIconLookups();
}

bool X11Desktop::connectionFailed() const
{
    return m_state->failed();
}

bool X11Desktop::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return m_state->waitFor(done, timeoutMs);
}

// --- the windows as last read ---

const X11Desktop::Window *X11Desktop::find(quint32 id) const
{
    return m_state->find(id);
}

QList<X11Desktop::Window> X11Desktop::windows() const
{
    m_state->ensureCurrent();
    const State &state = m_state->state();
    return QList<Window>(state.windows.begin(), state.windows.end());
}

std::optional<X11Desktop::Window> X11Desktop::windowInfo(quint32 id) const
{
    m_state->ensureCurrent();
    const Window *w = find(id);
    return w ? std::optional<Window>(*w) : std::nullopt;
}

quint32 X11Desktop::activeWindow() const
{
    m_state->ensureCurrent();
    return m_state->state().active;
}

// --- telling what changed ---

void X11Desktop::notify(qint32 pid, WindowEvent event, quint32 id)
{
    const quint64 node = AXNode::window(pid, id);
    m_observers.notify(pid, event, node, AXElement(m_backend, node));
}

void X11Desktop::announce()
{
    ++m_announcements;
    // The reader's next update, already on its way, announces what it reads.
    m_state->ensureCurrentUnlessComing();
    m_state->markAnnounced();
    // Launches first, so that a new application's watchers exist before its windows are told of.
    const QList<qint32> launched = m_apps->takeLaunched();
    const State state = m_state->state(); // callbacks may read again
    const X11WindowChanges::News news = m_changes->take([this] { return m_apps->frontmostPidAsRead(); });

    for (qint32 pid : launched) {
        if (const X11DesktopApps::App *a = m_apps->app(pid))
            Q_EMIT applicationLaunched(a->info);
    }
    for (const X11WindowChanges::Change &change : news.windows)
        notify(change.pid, change.created ? WindowEvent::created : WindowEvent::destroyed, change.id);
    const std::optional<qint32> &frontmost = news.frontmost;
    if (news.frontmostChanged && frontmost) {
        if (*frontmost == ownPid()) {
            Q_EMIT applicationActivated(X11DesktopApps::ownApplication());
        } else if (const X11DesktopApps::App *a = m_apps->app(*frontmost)) {
            RunningApplication info = a->info;
            info.hidden = a->hidden;
            Q_EMIT applicationActivated(info);
        }
    }
    if (news.activeChanged && state.active) {
        const auto active = std::find_if(state.windows.cbegin(), state.windows.cend(),
                                         [&](const Window &w) { return w.id == state.active; });
        if (active != state.windows.cend() && active->pid > 0)
            notify(active->pid, WindowEvent::focusChanged, state.active);
    }
}


// --- screens and pointer ---

QList<ScreenInfo> X11Desktop::screens() const
{
    m_state->ensureCurrent();
    const State &state = m_state->state();
    // Qt's screens when Qt itself shows on this display; the root window otherwise (Qt on
    // another platform, as the tests run it).
    QList<QRect> rects;
    QList<double> scales;
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui && QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen()) {
        QScreen *primary = QGuiApplication::primaryScreen();
        rects.append(primary->geometry());
        scales.append(primary->devicePixelRatio());
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen != primary) {
                rects.append(screen->geometry());
                scales.append(screen->devicePixelRatio());
            }
        }
    } else if (state.root.isValid()) {
        rects.append(state.root);
        scales.append(1.0);
    }
    QList<ScreenInfo> list;
    if (rects.isEmpty())
        return list;
    const double top = rects.first().bottom() + 1;
    const auto flip = [top](const QRect &r) { return QRectF(r.x(), top - (r.y() + r.height()), r.width(), r.height()); };
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRect screen = rects[i];
        // The work area is one rectangle over all screens; each dock's strut takes its edge of
        // the screen it touches.
        QRect visible = state.workArea.isValid() ? screen.intersected(state.workArea) : screen;
        for (const QRect &strut : state.struts) {
            const QRect cut = strut.intersected(visible);
            if (cut.isEmpty())
                continue;
            if (cut.height() == visible.height() && cut.left() == visible.left())
                visible.setLeft(cut.right() + 1);
            else if (cut.height() == visible.height() && cut.right() == visible.right())
                visible.setRight(cut.left() - 1);
            else if (cut.width() == visible.width() && cut.top() == visible.top())
                visible.setTop(cut.bottom() + 1);
            else if (cut.width() == visible.width() && cut.bottom() == visible.bottom())
                visible.setBottom(cut.top() - 1);
        }
        if (visible.isEmpty())
            visible = screen;
        list.append(ScreenInfo{flip(screen), flip(visible), scales[i]});
    }
    return list;
}

std::optional<int> X11Desktop::mainScreenIndex() const
{
    const QList<ScreenInfo> all = screens();
    if (all.isEmpty())
        return std::nullopt;
    if (const Window *active = find(m_state->state().active)) {
        const double top = all.first().frame.bottom();
        const QPointF centre(active->frame.center().x(), top - active->frame.center().y());
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (mouseInRect(centre, all[i].frame))
                return int(i);
        }
    }
    return 0;
}

QPointF X11Desktop::mouseLocation() const
{
    if (m_state->failed())
        return {};
    xcb_connection_t *c = m_state->connection().get();
    auto pointer =
        xcbReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_state->connection().root()), nullptr));
    m_state->drainQueued();
    if (!pointer)
        return {};
    const QList<ScreenInfo> all = screens();
    const double top = all.isEmpty() ? 0 : all.first().frame.bottom();
    return QPointF(pointer->root_x, top - pointer->root_y);
}


// --- sounds ---

void X11Desktop::beep()
{
    if (m_state->failed())
        return;
    xcb_bell(m_state->connection().get(), 0);
    xcb_flush(m_state->connection().get());
}

// --- applications ---

QList<RunningApplication> X11Desktop::runningApplications() const
{
    return m_apps->running();
}

std::optional<qint32> X11Desktop::frontmostApplicationPid() const
{
    return m_apps->frontmostPid();
}

qint32 X11Desktop::ownPid() const
{
    return X11DesktopApps::ownPid();
}

QString X11Desktop::applicationName(qint32 pid) const
{
    return m_apps->name(pid);
}

bool X11Desktop::activateApplication(qint32 pid, unsigned options)
{
    Q_UNUSED(options);
    return m_actions->activateApplication(pid);
}

bool X11Desktop::hideApplication(qint32 pid)
{
    return m_actions->hideApplication(pid);
}

bool X11Desktop::unhideApplication(qint32 pid)
{
    return m_actions->unhideApplication(pid);
}

bool X11Desktop::terminateApplication(qint32 pid)
{
    return m_actions->terminateApplication(pid);
}

std::optional<QString> X11Desktop::applicationPath(const QString &bundleID) const
{
    return m_apps->applicationPath(bundleID);
}

QImage X11Desktop::iconForFile(const QString &path) const
{
    const QImage icon = m_apps->iconForFile(path);
    return icon.isNull() ? genericApplicationIcon() : icon;
}

QString X11Desktop::displayNameAtPath(const QString &path) const
{
    return m_apps->displayNameAtPath(path);
}

QSet<qint32> X11Desktop::trayIconOwners() const
{
    if (m_state->failed())
        return {};
    QSet<qint32> owners = X11TrayIcons::owners(m_state->connection());
    // Events that came with the replies are not told of by the descriptor again.
    m_state->drainQueued();
    return owners;
}

bool X11Desktop::openURL(const QUrl &url)
{
    // The workspace's opener, as for every link: the desktop's default application, no shell.
    // The process's workspace, as for an application's path.
    bool opened = false;
    Workspace::shared().openURL(
        url.toString(QUrl::FullyEncoded), true,
        [&opened](const std::optional<FileSystem::Error> &error) { opened = !error; });
    return opened;
}

// --- window pictures ---

std::shared_ptr<void> X11Desktop::holdWindowImages(const QList<quint32> &windows)
{
    return m_capture->hold(windows);
}

bool X11Desktop::drawsOffScreen(quint32 window) const
{
    return m_capture->redirecting(window);
}

QImage X11Desktop::grabWindow(quint32 id, QSize size) const
{
    return m_capture->grabWindow(id, size);
}

void X11Desktop::requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                         std::function<void(std::optional<ShareableContent>)> completion)
{
    m_state->ensureCurrent();
    std::optional<ShareableContent> content;
    if (!m_state->failed()) {
        content = ShareableContent{};
        for (const Window &w : m_state->state().windows) {
            if (excludeDesktopWindows && w.type == QLatin1String("desktop"))
                continue;
            const bool onScreen = isOnScreen(w);
            if (onScreenWindowsOnly && !onScreen)
                continue;
            content->windows.append(ShareableWindow{w.id, w.pid, QRectF(w.frame), w.title, onScreen});
        }
    }
    QTimer::singleShot(0, this, [completion = std::move(completion), content]() { completion(content); });
}

void X11Desktop::captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                                    std::function<void(QImage)> completion)
{
    m_capture->capture(windowID, QSize(configuration.width, configuration.height), std::move(completion));
}
