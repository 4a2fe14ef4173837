#include "platform/sim/SimDesktop.h"

#include "platform/AXFacts.h"
#include "platform/AXObserverSet.h"
#include "platform/IconTheme.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

#include <algorithm>

#include <unistd.h>

namespace {

QString simWindowLabel(const SimDesktop::Window &window, quint64 handle)
{
    return window.number ? QString::number(window.number) : QStringLiteral("#") + QString::number(handle);
}

QColor simColorForPid(qint32 pid)
{
    return QColor::fromHsv(int((quint32(pid) * 47u) % 360u), 120, 210);
}

} // namespace

// Element requests land here and are answered from the world.
class SimDesktop::Backend final : public AXBackend
{
public:
    explicit Backend(SimDesktop *desktop)
        : desktop(desktop)
    {
    }

    AXError copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout) override;
    AXError setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout) override;
    AXError performAction(quint64 node, const QString &action, float timeout) override;
    AXError windowNumber(quint64 node, quint32 *number) override;
    qint32 pid(quint64 node) const override;

    // Waits for the application as the real call would; false when it does not answer in time.
    AXError answer(qint32 pid, float timeout);

    SimDesktop *desktop;
};

AXError SimDesktop::Backend::answer(qint32 pid, float timeout)
{
    if (!desktop)
        return AXError::InvalidUIElement;
    App *app = desktop->app(pid);
    if (!app)
        return AXError::InvalidUIElement;
    const double limit = timeout > 0 ? double(timeout) : defaultMessagingTimeout;
    if (app->responseDelay > limit) {
        desktop->m_blocked += limit;
        return AXError::CannotComplete;
    }
    desktop->m_blocked += app->responseDelay;
    return AXError::Success;
}

qint32 SimDesktop::Backend::pid(quint64 node) const
{
    if (!desktop)
        return 0;
    if (AXNode::isApplication(node))
        return AXNode::pidOfApplication(node);
    auto it = desktop->findSlot(AXNode::idOf(node));
    return it == desktop->m_slots.end() ? 0 : it->window.pid;
}

AXError SimDesktop::Backend::copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout)
{
    if (!desktop)
        return AXError::InvalidUIElement;
    SimDesktop &d = *desktop;
    if (AXNode::isApplication(node)) {
        const qint32 appPid = pid(node);
        const AXError answered = answer(appPid, timeout);
        if (answered != AXError::Success)
            return answered;
        const App *app = d.app(appPid);
        if (attribute == AXAttribute::windows) {
            if (app->windowsError != AXError::Success)
                return app->windowsError;
            if (app->windowsAnswer.isValid()) {
                *value = app->windowsAnswer;
                return AXError::Success;
            }
        }
        AXApplicationFacts facts;
        facts.title = app->name.value_or(QString());
        for (const Slot &slot : d.m_slots) {
            if (!slot.raw && slot.window.pid == appPid && slot.window.inAccessibility)
                facts.windows.append(d.windowElement(slot.handle));
        }
        if (const auto focused = d.focusedWindow(appPid))
            facts.focusedWindow = d.windowElement(*focused);
        facts.frontmost = d.m_frontmost == appPid;
        facts.hidden = app->hidden;
        return AXFacts::read(facts, attribute, value);
    }

    const bool closeButton = AXNode::isCloseButton(node);
    auto it = d.findSlot(AXNode::idOf(node));
    if (it == d.m_slots.end() || it->raw)
        return AXError::InvalidUIElement;
    const Window &window = it->window;
    const AXError answered = answer(window.pid, timeout);
    if (answered != AXError::Success)
        return answered;
    if (closeButton)
        return AXFacts::readCloseButton(attribute, value);
    if (window.accessibilityErrors.contains(attribute))
        return window.accessibilityErrors.value(attribute);
    if (window.accessibilityOverrides.contains(attribute)) {
        const QVariant scripted = window.accessibilityOverrides.value(attribute);
        if (!scripted.isValid())
            return AXError::NoValue;
        *value = scripted;
        return AXError::Success;
    }
    AXWindowFacts facts;
    facts.subrole = window.subrole;
    facts.title = window.title;
    facts.minimized = window.minimized;
    facts.main = window.main;
    facts.frame = d.accessibilityFrame(window);
    if (window.hasCloseButton)
        facts.closeButton = AXElement(d.m_backend, AXNode::closeButtonOf(AXNode::window(window.pid, quint32(it->handle))));
    return AXFacts::read(facts, attribute, value);
}

AXError SimDesktop::Backend::setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout)
{
    if (!desktop)
        return AXError::InvalidUIElement;
    SimDesktop &d = *desktop;
    const qint32 owner = pid(node);
    if (!AXNode::isApplication(node) && owner == 0)
        return AXError::InvalidUIElement;
    const AXError answered = answer(owner, timeout);
    if (answered != AXError::Success)
        return answered;
    const bool isBool = value.typeId() == QMetaType::Bool;
    if (AXNode::isApplication(node)) {
        AXFacts::ApplicationWrite write;
        if (const AXError decoded = AXFacts::decodeApplicationWrite(attribute, value, &write); decoded != AXError::Success)
            return decoded;
        if (write.what == AXFacts::ApplicationWrite::What::frontmost) {
            if (write.on)
                d.m_frontmost = owner;
            d.log(QStringLiteral("frontmost %1 %2").arg(owner).arg(write.on ? "true" : "false"));
        } else {
            d.app(owner)->hidden = write.on;
        }
        return AXError::Success;
    }
    if (AXNode::isCloseButton(node))
        return AXError::AttributeUnsupported;
    auto it = d.findSlot(AXNode::idOf(node));
    Window &window = it->window;
    const QString label = simWindowLabel(window, it->handle);
    if (attribute == AXAttribute::minimized && isBool) {
        window.minimized = value.toBool();
        d.log(QStringLiteral("minimized %1 %2").arg(label, value.toBool() ? "true" : "false"));
    } else if (attribute == AXAttribute::main && isBool) {
        for (Slot &slot : d.m_slots) {
            if (!slot.raw && slot.window.pid == window.pid)
                slot.window.main = false;
        }
        window.main = value.toBool();
        d.log(QStringLiteral("main %1 %2").arg(label, value.toBool() ? "true" : "false"));
    } else if (attribute == AXAttribute::position && value.canConvert<QPointF>() && window.fixedPosition) {
        d.log(QStringLiteral("position refused %1").arg(label));
    } else if (attribute == AXAttribute::position && value.canConvert<QPointF>()) {
        const QPointF to = value.toPointF();
        window.frame.moveTopLeft(to);
        if (window.accessibilityFrame)
            window.accessibilityFrame->moveTopLeft(to);
        d.log(QStringLiteral("position %1 %2,%3").arg(label).arg(to.x()).arg(to.y()));
    } else if (attribute == AXAttribute::size && value.canConvert<QSizeF>()) {
        QSizeF to = value.toSizeF();
        if (window.minimumSize)
            to = to.expandedTo(*window.minimumSize);
        if (window.maximumSize)
            to = to.boundedTo(*window.maximumSize);
        window.frame.setSize(to);
        if (window.accessibilityFrame)
            window.accessibilityFrame->setSize(to);
        d.log(QStringLiteral("size %1 %2x%3").arg(label).arg(to.width()).arg(to.height()));
    } else {
        return AXError::AttributeUnsupported;
    }
    return AXError::Success;
}

AXError SimDesktop::Backend::performAction(quint64 node, const QString &action, float timeout)
{
    if (!desktop || AXNode::isApplication(node))
        return desktop ? AXError::ActionUnsupported : AXError::InvalidUIElement;
    SimDesktop &d = *desktop;
    const quint64 handle = AXNode::idOf(node);
    auto it = d.findSlot(handle);
    if (it == d.m_slots.end() || it->raw)
        return AXError::InvalidUIElement;
    const AXError answered = answer(it->window.pid, timeout);
    if (answered != AXError::Success)
        return answered;
    const QString label = simWindowLabel(it->window, handle);
    if (AXNode::isCloseButton(node)) {
        if (action != AXAction::press)
            return AXError::ActionUnsupported;
        if (it->window.closeFails) {
            d.log(QStringLiteral("close failed %1").arg(label));
            return AXError::CannotComplete;
        }
        d.log(QStringLiteral("close %1").arg(label));
        d.removeWindow(handle);
        return AXError::Success;
    }
    if (action != AXAction::raise)
        return AXError::ActionUnsupported;
    d.log(QStringLiteral("raise %1").arg(label));
    d.moveWindowToFront(handle);
    return AXError::Success;
}

AXError SimDesktop::Backend::windowNumber(quint64 node, quint32 *number)
{
    if (!desktop || (AXNode::isApplication(node) || AXNode::isCloseButton(node)))
        return AXError::IllegalArgument;
    auto it = desktop->findSlot(AXNode::idOf(node));
    if (it == desktop->m_slots.end() || it->raw)
        return AXError::InvalidUIElement;
    if (!it->window.numberKnownToAccessibility)
        return AXError::Failure;
    *number = it->window.number;
    return AXError::Success;
}

SimDesktop::SimDesktop(QObject *parent)
    : Desktop(parent)
    , m_backend(std::make_shared<Backend>(this))
    , m_ownPid(qint32(::getpid()))
{
}

SimDesktop::~SimDesktop()
{
    m_backend->desktop = nullptr;
}

RunningApplication SimDesktop::toRunning(const App &app)
{
    RunningApplication running;
    running.pid = app.pid;
    running.bundleID = app.bundleID;
    running.localizedName = app.name;
    running.activationPolicy = app.policy;
    running.hidden = app.hidden;
    running.icon = app.icon;
    running.bundlePath = app.bundlePath;
    return running;
}

void SimDesktop::addApp(const App &app)
{
    m_apps.push_back(app);
}

void SimDesktop::launchApp(const App &app)
{
    addApp(app);
    Q_EMIT applicationLaunched(toRunning(app));
}

void SimDesktop::activateApp(qint32 pid)
{
    App *found = app(pid);
    if (!found)
        return;
    m_frontmost = pid;
    found->hidden = false;
    Q_EMIT applicationActivated(toRunning(*found));
}

void SimDesktop::quitApp(qint32 pid)
{
    auto it = std::find_if(m_apps.begin(), m_apps.end(), [pid](const App &a) { return a.pid == pid; });
    if (it == m_apps.end())
        return;
    const RunningApplication gone = toRunning(*it);
    m_apps.erase(it);
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                 [pid](const Slot &s) { return !s.raw && s.window.pid == pid; }),
                  m_slots.end());
    m_focused.erase(pid);
    if (m_frontmost == pid)
        m_frontmost.reset();
    Q_EMIT applicationTerminated(gone);
}

SimDesktop::App *SimDesktop::app(qint32 pid)
{
    auto it = std::find_if(m_apps.begin(), m_apps.end(), [pid](const App &a) { return a.pid == pid; });
    return it == m_apps.end() ? nullptr : &*it;
}

void SimDesktop::addInstalledApp(const QString &bundleID, const QString &path, const QImage &icon)
{
    m_installed[bundleID] = {path, icon};
}

quint64 SimDesktop::addWindow(const Window &window)
{
    Slot slot;
    slot.handle = m_nextHandle++;
    slot.window = window;
    m_slots.push_back(slot);
    return slot.handle;
}

quint64 SimDesktop::openWindow(const Window &window)
{
    Slot slot;
    slot.handle = m_nextHandle++;
    slot.window = window;
    m_slots.insert(m_slots.begin(), slot);
    const AXElement element = windowElement(slot.handle);
    m_observers.notify(window.pid, WindowEvent::created, element.node(), element);
    return slot.handle;
}

void SimDesktop::closeWindow(quint64 handle)
{
    const Window *w = window(handle);
    if (!w)
        return;
    const qint32 pid = w->pid;
    const AXElement element = windowElement(handle);
    removeWindow(handle);
    m_observers.notify(pid, WindowEvent::destroyed, element.node(), element);
}

void SimDesktop::addRawWindowRecord(const QVariant &record)
{
    Slot slot;
    slot.handle = m_nextHandle++;
    slot.raw = record;
    m_slots.push_back(slot);
}

std::vector<SimDesktop::Slot>::iterator SimDesktop::findSlot(quint64 handle)
{
    return std::find_if(m_slots.begin(), m_slots.end(), [handle](const Slot &s) { return s.handle == handle; });
}

SimDesktop::Window *SimDesktop::window(quint64 handle)
{
    auto it = findSlot(handle);
    return it == m_slots.end() || it->raw ? nullptr : &it->window;
}

std::optional<quint64> SimDesktop::handleOfNumber(quint32 number) const
{
    for (const Slot &slot : m_slots) {
        if (!slot.raw && number != 0 && slot.window.number == number)
            return slot.handle;
    }
    return std::nullopt;
}

void SimDesktop::removeWindow(quint64 handle)
{
    auto it = findSlot(handle);
    if (it == m_slots.end())
        return;
    const qint32 pid = it->raw ? 0 : it->window.pid;
    m_slots.erase(it);
    auto focused = m_focused.find(pid);
    if (focused != m_focused.end() && focused->second == handle)
        m_focused.erase(focused);
}

QList<quint32> SimDesktop::windowOrder() const
{
    QList<quint32> order;
    for (const Slot &slot : m_slots) {
        if (!slot.raw && slot.window.number != 0)
            order.append(slot.window.number);
    }
    return order;
}

AXElement SimDesktop::windowElement(quint64 handle)
{
    const Window *w = window(handle);
    return AXElement(m_backend, AXNode::window(w ? w->pid : 0, quint32(handle)));
}

void SimDesktop::focusWindow(quint64 handle)
{
    const Window *w = window(handle);
    if (!w)
        return;
    m_focused[w->pid] = handle;
    const AXElement element = windowElement(handle);
    m_observers.notify(w->pid, WindowEvent::focusChanged, element.node(), element);
}

std::optional<quint64> SimDesktop::focusedWindow(qint32 pid) const
{
    auto it = m_focused.find(pid);
    if (it == m_focused.end())
        return std::nullopt;
    return it->second;
}

void SimDesktop::moveWindowToFront(quint64 handle)
{
    auto it = findSlot(handle);
    if (it == m_slots.end())
        return;
    Slot slot = *it;
    m_slots.erase(it);
    m_slots.insert(m_slots.begin(), slot);
    if (!slot.raw)
        focusWindow(handle);
}

int SimDesktop::observerCount() const
{
    return m_observers.size();
}

bool SimDesktop::isOnScreen(const Window &window) const
{
    const auto it = std::find_if(m_apps.begin(), m_apps.end(), [&](const App &a) { return a.pid == window.pid; });
    const bool hidden = it != m_apps.end() && it->hidden;
    return !window.minimized && !hidden && window.space == m_currentSpace;
}

QRectF SimDesktop::accessibilityFrame(const Window &window) const
{
    return window.accessibilityFrame.value_or(window.frame);
}

QList<RunningApplication> SimDesktop::runningApplications() const
{
    QList<RunningApplication> list;
    for (const App &app : m_apps)
        list.append(toRunning(app));
    return list;
}

bool SimDesktop::activateApplication(qint32 pid, unsigned options)
{
    log(QStringLiteral("activate %1 %2").arg(pid).arg(options));
    if (!app(pid))
        return false;
    activateApp(pid);
    return true;
}

bool SimDesktop::hideApplication(qint32 pid)
{
    log(QStringLiteral("hide %1").arg(pid));
    App *found = app(pid);
    if (!found)
        return false;
    found->hidden = true;
    return true;
}

bool SimDesktop::unhideApplication(qint32 pid)
{
    log(QStringLiteral("unhide %1").arg(pid));
    App *found = app(pid);
    if (!found)
        return false;
    found->hidden = false;
    return true;
}

bool SimDesktop::terminateApplication(qint32 pid)
{
    log(QStringLiteral("terminate %1").arg(pid));
    App *found = app(pid);
    if (!found || found->refusesTermination)
        return false;
    quitApp(pid);
    return true;
}

std::optional<QString> SimDesktop::applicationPath(const QString &bundleID) const
{
    auto it = m_installed.find(bundleID);
    if (it != m_installed.end())
        return it->second.first;
    for (const App &app : m_apps) {
        if (app.bundleID == bundleID && app.bundlePath)
            return app.bundlePath;
    }
    // Bundles really installed in the application folders count too: the process's workspace,
    // which refers to the desktop in turn, so neither is handed to the other.
    return Workspace::shared().urlForApplication(bundleID);
}

QImage SimDesktop::iconForFile(const QString &path) const
{
    for (const auto &[id, entry] : m_installed) {
        if (entry.first == path && !entry.second.isNull())
            return entry.second;
    }
    for (const App &app : m_apps) {
        if (app.bundlePath == path && !app.icon.isNull())
            return app.icon;
    }
    return genericApplicationIcon();
}

QString SimDesktop::displayNameAtPath(const QString &path) const
{
    return QFileInfo(path).fileName();
}

bool SimDesktop::openURL(const QUrl &url)
{
    log(QStringLiteral("open ") + url.toString());
    m_openedURLs.append(url);
    return true;
}

QVariant SimDesktop::windowList(quint32 options, quint32 relativeToWindow) const
{
    Q_UNUSED(relativeToWindow);
    if (m_rawList)
        return *m_rawList;
    QVariantList list;
    for (const Slot &slot : m_slots) {
        if (slot.raw) {
            list.append(*slot.raw);
            continue;
        }
        const Window &w = slot.window;
        if (!w.inWindowServer)
            continue;
        const bool onScreen = isOnScreen(w);
        if ((options & listOptionOnScreenOnly) && !onScreen)
            continue;
        QVariantMap record;
        record.insert(QStringLiteral("kCGWindowLayer"), w.layer);
        record.insert(QStringLiteral("kCGWindowNumber"), w.number);
        record.insert(QStringLiteral("kCGWindowOwnerPID"), w.pid);
        const auto owner = std::find_if(m_apps.begin(), m_apps.end(), [&](const App &a) { return a.pid == w.pid; });
        if (owner != m_apps.end() && owner->name)
            record.insert(QStringLiteral("kCGWindowOwnerName"), *owner->name);
        record.insert(QStringLiteral("kCGWindowBounds"),
                      QVariantMap{{QStringLiteral("X"), w.frame.x()},
                                  {QStringLiteral("Y"), w.frame.y()},
                                  {QStringLiteral("Width"), w.frame.width()},
                                  {QStringLiteral("Height"), w.frame.height()}});
        record.insert(QStringLiteral("kCGWindowAlpha"), w.alpha);
        const QString name = w.serverName.value_or(w.title);
        if (!name.isEmpty() || w.serverName)
            record.insert(QStringLiteral("kCGWindowName"), name);
        if (onScreen)
            record.insert(QStringLiteral("kCGWindowIsOnscreen"), true);
        for (auto it = w.serverOverrides.begin(); it != w.serverOverrides.end(); ++it) {
            if (it.value().isValid())
                record.insert(it.key(), it.value());
            else
                record.remove(it.key());
        }
        list.append(record);
    }
    return list;
}

AXElement SimDesktop::createApplicationElement(qint32 pid)
{
    return AXElement(m_backend, AXNode::application(pid));
}

std::shared_ptr<AXObserver> SimDesktop::createObserver(qint32 pid, AXObserver::Callback callback)
{
    const App *found = app(pid);
    if (!found || found->observerCreationFails)
        return nullptr;
    // Registering asks the application, which may be slow to answer.
    return m_observers.create(pid, std::move(callback), [this](const AXElement &element) {
        return m_backend->answer(element.pid(), element.messagingTimeout());
    });
}

AXError SimDesktop::copyElementAtPosition(const QPointF &position, AXElement *element)
{
    for (const Slot &slot : m_slots) {
        if (slot.raw || !slot.window.inAccessibility || !isOnScreen(slot.window))
            continue;
        const QRectF frame = accessibilityFrame(slot.window);
        if (position.x() >= frame.left() && position.x() < frame.right() && position.y() >= frame.top()
            && position.y() < frame.bottom()) {
            const AXError answered = m_backend->answer(slot.window.pid, 0);
            if (answered != AXError::Success)
                return answered;
            *element = windowElement(slot.handle);
            return AXError::Success;
        }
    }
    return AXError::NoValue;
}

QList<ScreenInfo> SimDesktop::screens() const
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!m_followSystemScreens || !m_screens.isEmpty() || !gui)
        return m_screens;
    // Qt counts from the top left of the primary screen; screen frames from its bottom left.
    QList<ScreenInfo> list;
    const QList<QScreen *> all = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return list;
    const double top = primary->geometry().bottom() + 1;
    const auto flip = [top](const QRect &r) { return QRectF(r.x(), top - (r.y() + r.height()), r.width(), r.height()); };
    list.append(ScreenInfo{flip(primary->geometry()), flip(primary->availableGeometry()), primary->devicePixelRatio()});
    for (QScreen *screen : all) {
        if (screen != primary)
            list.append(ScreenInfo{flip(screen->geometry()), flip(screen->availableGeometry()), screen->devicePixelRatio()});
    }
    return list;
}

QPointF SimDesktop::mouseLocation() const
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!m_followSystemScreens || !m_screens.isEmpty() || !gui || !QGuiApplication::primaryScreen())
        return m_mouse;
    const QPoint cursor = QCursor::pos();
    return QPointF(cursor.x(), QGuiApplication::primaryScreen()->geometry().bottom() + 1 - cursor.y());
}

std::optional<int> SimDesktop::mainScreenIndex() const
{
    if (screens().isEmpty())
        return std::nullopt;
    if (m_screens.isEmpty())
        return 0; // the display's own screens: the primary one
    if (!m_mainScreen || *m_mainScreen < 0 || *m_mainScreen >= m_screens.size())
        return std::nullopt;
    return m_mainScreen;
}

void SimDesktop::addScreen(const QRectF &frame, const QRectF &visibleFrame, double scale)
{
    m_screens.append(ScreenInfo{frame, visibleFrame.isNull() ? frame : visibleFrame, scale});
}

bool SimDesktop::requestScreenCaptureAccess()
{
    ++m_captureAccessRequests;
    return m_captureAllowed;
}

void SimDesktop::requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                         std::function<void(std::optional<ShareableContent>)> completion)
{
    Q_UNUSED(excludeDesktopWindows);
    ++m_contentRequests;
    log(QStringLiteral("shareable content onScreenOnly=%1").arg(onScreenWindowsOnly ? "true" : "false"));
    if (m_manualCapture) {
        m_pendingContent.push_back(std::move(completion));
        return;
    }
    m_pendingContent.push_back(std::move(completion));
    completeContentRequest(int(m_pendingContent.size()) - 1);
}

void SimDesktop::completeContentRequest(int index, bool fail)
{
    if (index < 0 || index >= int(m_pendingContent.size()))
        return;
    auto completion = std::move(m_pendingContent[size_t(index)]);
    m_pendingContent.erase(m_pendingContent.begin() + index);
    if (fail || !m_captureAllowed) {
        completion(std::nullopt);
        return;
    }
    ShareableContent content;
    for (const Slot &slot : m_slots) {
        if (slot.raw || !slot.window.inWindowServer || slot.window.number == 0)
            continue;
        content.windows.append(ShareableWindow{slot.window.number, slot.window.pid, slot.window.frame,
                                               slot.window.title, isOnScreen(slot.window)});
    }
    completion(content);
}

void SimDesktop::captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                                    std::function<void(QImage)> completion)
{
    m_captureRequests.append({windowID, configuration});
    log(QStringLiteral("capture %1 %2x%3").arg(windowID).arg(configuration.width).arg(configuration.height));
    m_pendingCaptures.emplace_back(windowID, configuration, std::move(completion));
    if (!m_manualCapture)
        completeCapture(int(m_pendingCaptures.size()) - 1);
}

void SimDesktop::completeCapture(int index, bool fail)
{
    if (index < 0 || index >= int(m_pendingCaptures.size()))
        return;
    auto [windowID, configuration, completion] = std::move(m_pendingCaptures[size_t(index)]);
    m_pendingCaptures.erase(m_pendingCaptures.begin() + index);
    const auto handle = handleOfNumber(windowID);
    if (fail || !handle || !m_captureAllowed) {
        completion(QImage());
        return;
    }
    completion(drawWindow(*handle, QSize(configuration.width, configuration.height)));
}

std::shared_ptr<void> SimDesktop::holdWindowImages(const QList<quint32> &windows)
{
    m_imageHolds->append(windows);
    // Taken off when let go, also after this desktop is gone.
    return std::shared_ptr<void>(new int(0), [holds = m_imageHolds, windows](int *token) {
        for (quint32 id : windows)
            holds->removeOne(id);
        delete token;
    });
}

QList<quint32> SimDesktop::pendingCaptureWindows() const
{
    QList<quint32> ids;
    for (const auto &pending : m_pendingCaptures)
        ids.append(std::get<0>(pending));
    return ids;
}

QImage SimDesktop::drawWindow(quint64 handle, const QSize &size) const
{
    const auto it = std::find_if(m_slots.begin(), m_slots.end(), [handle](const Slot &s) { return s.handle == handle; });
    if (it == m_slots.end() || it->raw || size.isEmpty())
        return {};
    const Window &w = it->window;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QColor base = w.color.isValid() ? w.color : simColorForPid(w.pid);
    image.fill(QColor(0xfb, 0xfb, 0xfc));
    QPainter painter(&image);
    const qreal bar = std::max<qreal>(6, size.height() * 0.12);
    painter.fillRect(QRectF(0, 0, size.width(), bar), base.darker(115));
    painter.fillRect(QRectF(size.width() * 0.06, bar + size.height() * 0.1, size.width() * 0.88, size.height() * 0.18),
                     base.lighter(115));
    for (int line = 0; line < 4; ++line) {
        const qreal y = bar + size.height() * (0.38 + 0.11 * line);
        painter.fillRect(QRectF(size.width() * 0.06, y, size.width() * (line % 2 ? 0.6 : 0.8), size.height() * 0.05),
                         QColor(0xd5, 0xd8, 0xdd));
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !w.title.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, int(bar * 0.6)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, size.width(), bar), Qt::AlignCenter, w.title);
    }
    return image;
}

void SimDesktop::setSymbolicHotKeyEnabled(int hotKey, bool enabled)
{
    log(QStringLiteral("symbolic hot key %1 %2").arg(hotKey).arg(enabled ? "on" : "off"));
    Desktop::setSymbolicHotKeyEnabled(hotKey, enabled);
}
