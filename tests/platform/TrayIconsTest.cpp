// The StatusNotifierItems a watcher on the session bus lists, each owner asked of the bus (a
// private dbus-daemon; the watcher is the test's own, as a panel's would answer).
#include "platform/TrayIcons.h"

#include "PermissionStoreBus.h"
#include "TempHome.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <future>
#include <unistd.h>

namespace {

// Answers org.freedesktop.DBus.Properties.Get of RegisteredStatusNotifierItems.
class FakeWatcher final : public QDBusVirtualObject
{
public:
    QStringList items;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Get") || message.arguments().size() != 2 ||
            message.arguments().at(1).toString() != QLatin1String("RegisteredStatusNotifierItems"))
            return false;
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(items))));
    }
};

class TrayIconsTest : public TempHomeTest
{
protected:
    // Asked from another thread while this one answers as the watcher.
    static QSet<qint32> asked()
    {
        std::future<QSet<qint32>> answer = std::async(std::launch::async, [] { return TrayIcons::statusNotifierOwners(); });
        TestWait::untilPaused([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
        return answer.get();
    }
};

} // namespace

TEST_F(TrayIconsTest, TheWatchersItemsAreOwnedByTheProcessesTheBusNames)
{
    PermissionStoreBus bus(scratch());
    ASSERT_TRUE(bus.startBus());
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QDBusConnection watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("tray-test-watcher"));
    QDBusConnection itemBus = QDBusConnection::connectToBus(address, QStringLiteral("tray-test-item"));
    ASSERT_TRUE(watcherBus.isConnected() && itemBus.isConnected());

    // No watcher on the bus: no tray to count.
    EXPECT_TRUE(asked().isEmpty());

    FakeWatcher watcher;
    ASSERT_TRUE(watcherBus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
    ASSERT_TRUE(watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    // An item named by a well-known name (the pid in it is the program's word, not the bus's) and
    // one by its connection's unique name and path; the owner of both is this process.
    ASSERT_TRUE(itemBus.registerService(QStringLiteral("org.kde.StatusNotifierItem-1-1")));
    watcher.items = {QStringLiteral("org.kde.StatusNotifierItem-1-1"),
                     itemBus.baseService() + QStringLiteral("/org/ayatana/NotificationItem/pano")};
    EXPECT_EQ(asked(), QSet<qint32>{qint32(::getpid())});
    watcher.items = {itemBus.baseService() + QStringLiteral("/StatusNotifierItem")};
    EXPECT_EQ(asked(), QSet<qint32>{qint32(::getpid())});

    // An item whose program has left the bus counts for nobody.
    watcher.items = {QStringLiteral("org.kde.StatusNotifierItem-777-1"), QStringLiteral(":1.9999/StatusNotifierItem")};
    EXPECT_TRUE(asked().isEmpty());

    watcherBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    watcher.items = {QStringLiteral("org.kde.StatusNotifierItem-1-1")};
    EXPECT_TRUE(asked().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-test-watcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-test-item"));
}
