#include "platform/TrayIcons.h"

#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QStringList>

#include <atomic>
#include <vector>

namespace {

// The check runs while the user waits for nothing, but on the main thread: a watcher or bus that
// does not answer soon is taken as no tray.
constexpr int kTrayBusTimeoutMs = 300;
// A list longer than any tray shows is not read further.
constexpr qsizetype kTrayItems = 256;

const QString kBusService = QStringLiteral("org.freedesktop.DBus");

QStringList trayRegisteredItems(QDBusConnection &bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    // No activation: a watcher that is not running has no items.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kTrayBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
}

} // namespace

namespace TrayIcons {

QSet<qint32> owners(const Desktop &desktop)
{
    return docked(desktop) | statusNotifierOwners();
}

QSet<qint32> docked(const Desktop &desktop)
{
    return desktop.trayIconOwners();
}

QSet<qint32> statusNotifierOwners()
{
    QSet<qint32> pids;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return pids;
    // A connection of its own: the environment's bus as it is now, whatever thread asks.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("tessaran-tray-") + QString::number(++serial);
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        if (bus.isConnected()) {
            // An item is "<bus name>" or "<bus name>/<object path>".
            QStringList services;
            for (const QString &item : trayRegisteredItems(bus)) {
                const QString service = item.section(QLatin1Char('/'), 0, 0);
                if (!service.isEmpty() && !services.contains(service) && services.size() < kTrayItems)
                    services.append(service);
            }
            std::vector<QDBusPendingCall> asked;
            asked.reserve(size_t(services.size()));
            for (const QString &service : std::as_const(services)) {
                QDBusMessage call = QDBusMessage::createMethodCall(kBusService, QStringLiteral("/org/freedesktop/DBus"),
                                                                   kBusService,
                                                                   QStringLiteral("GetConnectionUnixProcessID"));
                call << service;
                asked.push_back(bus.asyncCall(call, kTrayBusTimeoutMs));
            }
            for (QDBusPendingCall &call : asked) {
                call.waitForFinished();
                const QDBusMessage reply = call.reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    const quint32 pid = reply.arguments().constFirst().toUInt();
                    if (pid > 0)
                        pids.insert(qint32(pid));
                }
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return pids;
}

} // namespace TrayIcons
