#include "switcher/AltTabWindowList.h"

#include "platform/Desktop.h"
#include "platform/Dispatch.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Window-server values arrive loosely typed: numbers of any width, sometimes something else.
std::optional<double> wlNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> wlInteger(const QVariant &value, double lowest, double highest)
{
    const auto number = wlNumber(value);
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number || *number < lowest
        || *number > highest)
        return std::nullopt;
    return qint64(*number);
}

std::optional<QRectF> wlRectFromDictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto x = wlNumber(map.value(QStringLiteral("X")));
    const auto y = wlNumber(map.value(QStringLiteral("Y")));
    const auto w = wlNumber(map.value(QStringLiteral("Width")));
    const auto h = wlNumber(map.value(QStringLiteral("Height")));
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRectF(*x, *y, *w, *h);
}

struct CGInfo
{
    quint32 id = 0;
    qint32 pid = 0;
    QRectF frame;
    std::optional<QString> name;
    bool onScreen = false;
    qint64 z = 0;
};

} // namespace

namespace AltTabWindowList {

QList<AltTabEntry> entries(bool useAX, bool allSpaces)
{
    return entries(useAX, allSpaces, Desktop::shared());
}

QList<AltTabEntry> entries(bool useAX, bool allSpaces, Desktop &desktop)
{
    // 1. Regular applications other than this program; the first of a pid wins.
    const qint32 own = desktop.ownPid();
    QList<RunningApplication> apps;
    QHash<qint32, RunningApplication> byPid;
    const QList<RunningApplication> running = desktop.runningApplications();
    for (const RunningApplication &app : running) {
        if (app.activationPolicy != ActivationPolicy::Regular || app.pid == own)
            continue;
        if (byPid.contains(app.pid))
            continue;
        byPid.insert(app.pid, app);
        apps.append(app);
    }

    // 2. Window-server records worth keeping, front to back.
    QHash<quint32, CGInfo> infos;
    QList<quint32> serverOrder;
    const QVariant answer = desktop.windowList(Desktop::listOptionExcludeDesktopElements, 0);
    if (answer.typeId() == QMetaType::QVariantList) {
        const QVariantList records = answer.toList();
        for (const QVariant &item : records) {
            if (item.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap r = item.toMap();
            const auto layer = wlInteger(r.value(QStringLiteral("kCGWindowLayer")), -1e18, 1e18);
            if (!layer || *layer != 0)
                continue;
            const auto number = wlInteger(r.value(QStringLiteral("kCGWindowNumber")), 0, 4294967295.0);
            if (!number)
                continue;
            const auto pid = wlInteger(r.value(QStringLiteral("kCGWindowOwnerPID")), -2147483648.0, 2147483647.0);
            if (!pid || !byPid.contains(qint32(*pid)))
                continue;
            const auto frame = wlRectFromDictionary(r.value(QStringLiteral("kCGWindowBounds")));
            if (!frame || frame->width() < 60 || frame->height() < 40)
                continue;
            const auto alpha = wlNumber(r.value(QStringLiteral("kCGWindowAlpha")));
            if (alpha && !(*alpha > 0))
                continue;
            CGInfo info;
            info.id = quint32(*number);
            info.pid = qint32(*pid);
            info.frame = *frame;
            const QVariant name = r.value(QStringLiteral("kCGWindowName"));
            if (name.typeId() == QMetaType::QString)
                info.name = name.toString();
            const QVariant onScreen = r.value(QStringLiteral("kCGWindowIsOnscreen"));
            info.onScreen = onScreen.typeId() == QMetaType::Bool && onScreen.toBool();
            info.z = serverOrder.size();
            infos.insert(info.id, info);
            serverOrder.append(info.id);
        }
    }

    QList<AltTabEntry> result;
    QSet<qint32> answering;
    QSet<quint32> matched;
    const auto baseRecord = [](const RunningApplication &app) {
        AltTabWindow w;
        w.pid = app.pid;
        w.bundleID = app.bundleID;
        w.appName = app.localizedName.value_or(QStringLiteral("Uygulama"));
        return w;
    };

    // 3. Standard accessibility windows of each answering application.
    if (useAX) {
        for (const RunningApplication &app : std::as_const(apps)) {
            AXElement appElement = desktop.createApplicationElement(app.pid);
            appElement.setMessagingTimeout(axTimeout);
            QVariant windowsValue;
            if (appElement.copyAttributeValue(QStringLiteral("AXWindows"), &windowsValue) != AXError::Success
                || windowsValue.typeId() != QMetaType::QVariantList)
                continue;
            const QVariantList windows = windowsValue.toList();
            bool allElements = true;
            for (const QVariant &w : windows)
                allElements = allElements && w.canConvert<AXElement>() && w.userType() == qMetaTypeId<AXElement>();
            if (!allElements)
                continue;
            answering.insert(app.pid);
            for (const QVariant &item : windows) {
                const AXElement element = item.value<AXElement>();
                if (!isStandardWindow(element))
                    continue;
                const std::optional<quint32> number = windowID(element);
                const auto info = number ? infos.constFind(*number) : infos.constEnd();
                const bool hasInfo = number && info != infos.constEnd();
                const bool minimized = boolAttribute(element, QStringLiteral("AXMinimized"));

                AltTabWindow w = baseRecord(app);
                w.id = number ? *number
                              : (0x80000000u | (quint32(app.pid) << 8) | (quint32(result.size()) % 256u));
                if (const auto title = stringAttribute(element, QStringLiteral("AXTitle")))
                    w.title = *title;
                else if (hasInfo && info->name)
                    w.title = *info->name;
                w.isMinimized = minimized;
                w.isAppHidden = app.hidden;
                if (hasInfo) {
                    w.frame = info->frame;
                    w.zIndex = info->z;
                    w.isOtherSpace = !info->onScreen && !minimized && !app.hidden;
                } else {
                    QVariant position;
                    QVariant size;
                    if (element.copyAttributeValue(QStringLiteral("AXPosition"), &position) == AXError::Success
                        && element.copyAttributeValue(QStringLiteral("AXSize"), &size) == AXError::Success
                        && position.typeId() == QMetaType::QPointF && size.typeId() == QMetaType::QSizeF)
                        w.frame = QRectF(position.toPointF(), size.toSizeF());
                }
                w.display = displayIndex(w.frame, desktop);
                if (number)
                    matched.insert(*number);
                result.append(AltTabEntry(w, element));
            }
        }
    }

    // 4. Window-server windows the accessibility side did not list.
    for (quint32 number : std::as_const(serverOrder)) {
        if (matched.contains(number))
            continue;
        const CGInfo &info = infos[number];
        const RunningApplication &app = byPid[info.pid];
        const bool onScreenUnanswered = info.onScreen && !answering.contains(app.pid);
        const bool otherSpace = !info.onScreen && useAX && allSpaces && !app.hidden && info.name
                                && !info.name->isEmpty();
        if (!onScreenUnanswered && !otherSpace)
            continue;
        AltTabWindow w = baseRecord(app);
        w.id = number;
        w.title = info.name.value_or(QString());
        w.isOtherSpace = !info.onScreen;
        w.frame = info.frame;
        w.zIndex = info.z;
        w.display = displayIndex(w.frame, desktop);
        result.append(AltTabEntry(w));
    }
    return result;
}

std::optional<qint64> mouseScreenIndex(const Desktop &desktop)
{
    const QPointF mouse = desktop.mouseLocation();
    const QList<ScreenInfo> screens = desktop.screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (mouseInRect(mouse, screens[i].frame))
            return qint64(i);
    }
    return std::nullopt;
}

std::optional<qint64> displayIndex(const QRectF &frame, const Desktop &desktop)
{
    if (frame.width() <= 0)
        return std::nullopt;
    const QList<ScreenInfo> screens = desktop.screens();
    if (screens.isEmpty())
        return std::nullopt;
    const QRectF first = screens.first().frame;
    const QPointF centre(frame.center().x(), first.top() + first.height() - frame.center().y());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (mouseInRect(centre, screens[i].frame))
            return qint64(i);
    }
    return std::nullopt;
}

std::optional<quint32> windowID(const AXElement &element)
{
    quint32 number = 0;
    if (element.windowNumber(&number) != AXError::Success || number == 0)
        return std::nullopt;
    return number;
}

bool isStandardWindow(const AXElement &element)
{
    return stringAttribute(element, QStringLiteral("AXSubrole")) == QLatin1String("AXStandardWindow");
}

bool boolAttribute(const AXElement &element, const QString &attribute)
{
    QVariant value;
    if (element.copyAttributeValue(attribute, &value) != AXError::Success)
        return false;
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QString> stringAttribute(const AXElement &element, const QString &attribute)
{
    QVariant value;
    if (element.copyAttributeValue(attribute, &value) != AXError::Success || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace AltTabWindowList

namespace AltTabActions {

void raise(const AltTabEntry &entry, Desktop &desktop)
{
    const qint32 pid = entry.window.pid;
    const auto app = desktop.runningApplication(pid);
    if (!app)
        return;
    if (app->hidden)
        desktop.unhideApplication(pid);
    if (!entry.ax.isNull()) {
        if (entry.window.isMinimized)
            entry.ax.setAttributeValue(QStringLiteral("AXMinimized"), false);
        entry.ax.setAttributeValue(QStringLiteral("AXMain"), true);
        entry.ax.performAction(QStringLiteral("AXRaise"));
    }
    AXElement appElement = desktop.createApplicationElement(pid);
    appElement.setMessagingTimeout(AltTabWindowList::axTimeout);
    appElement.setAttributeValue(QStringLiteral("AXFrontmost"), true);
    desktop.activateApplication(pid, 0);
    if (!entry.ax.isNull()) {
        // Some applications only take the window to the front once they are active.
        const AXElement window = entry.ax;
        Dispatch::mainAfter(0.05, [window] { window.performAction(QStringLiteral("AXRaise")); });
    }
}

bool close(const AltTabEntry &entry)
{
    if (entry.ax.isNull())
        return false;
    QVariant button;
    if (entry.ax.copyAttributeValue(QStringLiteral("AXCloseButton"), &button) != AXError::Success
        || button.userType() != qMetaTypeId<AXElement>())
        return false;
    const AXElement element = button.value<AXElement>();
    if (element.isNull())
        return false;
    return element.performAction(QStringLiteral("AXPress")) == AXError::Success;
}

void quit(qint32 pid, Desktop &desktop)
{
    if (!desktop.runningApplication(pid))
        return;
    desktop.terminateApplication(pid);
}

} // namespace AltTabActions
