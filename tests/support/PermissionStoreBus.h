#pragma once

#include "TestWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

// A private session bus with the desktop's real permission store (xdg-permission-store) on it,
// its tables under a data folder of the test's own. Its address becomes the process's
// DBUS_SESSION_BUS_ADDRESS while it runs; the host's bus and home are never seen.
class PermissionStoreBus
{
public:
    // The store's program: TESSARAN_PERMISSION_STORE when set, else where Debian installs it, else
    // where scripts/setup-deps.sh puts it when the package cannot be installed (it needs fuse3).
    static QString program()
    {
        const QString custom = qEnvironmentVariable("TESSARAN_PERMISSION_STORE");
        if (!custom.isEmpty())
            return custom;
        const QString debian = QStringLiteral("/usr/libexec/xdg-permission-store");
        if (QFileInfo(debian).isExecutable())
            return debian;
        return QStringLiteral("/usr/local/libexec/tessaran-tests/xdg-permission-store");
    }
    static bool installed() { return QFileInfo(program()).isExecutable(); }

    // scratch: a folder of the test's own for the bus's configuration and, unless dataHome is
    // given, the store's data (its XDG_DATA_HOME).
    explicit PermissionStoreBus(const QString &scratch, const QString &dataHome = {})
        : m_scratch(scratch),
          m_dataHome(dataHome.isEmpty() ? scratch + QStringLiteral("/store-data") : dataHome)
    {
        m_savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    }

    ~PermissionStoreBus()
    {
        stopStore();
        if (m_bus) {
            m_bus->kill();
            m_bus->waitForFinished(5000);
        }
        if (m_hadAddress)
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    QString dataHome() const { return m_dataHome; }

    // A bus of its own configuration, with no service files: nothing installed here can answer.
    bool startBus()
    {
        const QString config = m_scratch + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_bus = std::make_unique<QProcess>();
        m_bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (!m_bus->waitForStarted(10000))
            return false;
        TestWait::untilPaused([&] {
            m_bus->waitForReadyRead(20);
            return m_bus->canReadLine();
        });
        m_address = m_bus->readLine().trimmed();
        if (m_address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        return true;
    }

    // The bus and the store on it; false when either could not start.
    bool start() { return startBus() && startStore(); }

    bool startStore()
    {
        QDir().mkpath(dataHome());
        m_store = std::make_unique<QProcess>();
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("HOME"), m_scratch);
        m_store->setProcessEnvironment(env);
        m_store->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_store->start(program(), {});
        if (!m_store->waitForStarted(10000))
            return false;
        return TestWait::untilPaused([&] { return registered(); });
    }

    void stopStore()
    {
        if (!m_store)
            return;
        m_store->kill();
        m_store->waitForFinished(5000);
        m_store.reset();
        TestWait::untilPaused([&] { return !registered(); });
    }

    bool registered() const
    {
        bool found = false;
        call([&](QDBusConnection &bus) {
            found = bus.interface() && bus.interface()->isServiceRegistered(
                                           QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
        });
        return found;
    }

    // The store's own SetPermission.
    bool set(const QString &table, const QString &id, const QString &app, const QStringList &values) const
    {
        return storeCall(QStringLiteral("SetPermission"), {table, true, id, app, values}).type() ==
               QDBusMessage::ReplyMessage;
    }

    // The store's own SetPermission for many resources of one table, sent together over one
    // connection; true when every call was answered.
    bool setMany(const QString &table, const QStringList &ids, const QString &app, const QStringList &values) const
    {
        bool ok = false;
        call([&](QDBusConnection &bus) {
            const QString path = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
            const QString iface = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
            // In runs below the bus's limit of replies a connection may wait for at once.
            constexpr qsizetype kRun = 64;
            ok = true;
            for (qsizetype from = 0; ok && from < ids.size(); from += kRun) {
                QList<QDBusPendingCall> pending;
                for (const QString &id : ids.mid(from, kRun)) {
                    QDBusMessage msg =
                        QDBusMessage::createMethodCall(iface, path, iface, QStringLiteral("SetPermission"));
                    msg.setArguments({table, true, id, app, values});
                    pending.append(bus.asyncCall(msg, 60000));
                }
                for (QDBusPendingCall &p : pending) {
                    p.waitForFinished();
                    ok = ok && !p.isError();
                }
            }
        });
        return ok;
    }

    // The store's own Lookup: the values of every application for one resource; empty when the
    // resource has no entry.
    QMap<QString, QStringList> lookup(const QString &table, const QString &id) const
    {
        QMap<QString, QStringList> out;
        const QDBusMessage reply = storeCall(QStringLiteral("Lookup"), {table, id});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return out;
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        arg >> out;
        return out;
    }

    QDBusMessage storeCall(const QString &method, const QVariantList &args) const
    {
        QDBusMessage reply;
        call([&](QDBusConnection &bus) {
            const QString path = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
            const QString iface = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
            QDBusMessage msg = QDBusMessage::createMethodCall(iface, path, iface, method);
            msg.setArguments(args);
            reply = bus.call(msg, QDBus::Block, 5000);
        });
        return reply;
    }

private:
    template <typename Fn> void call(Fn &&fn) const
    {
        if (m_address.isEmpty())
            return;
        const QString name = QStringLiteral("permission-store-test-") + QString::number(++m_serial);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(m_address), name);
            if (bus.isConnected())
                fn(bus);
        }
        QDBusConnection::disconnectFromBus(name);
    }

    QString m_scratch;
    QString m_dataHome;
    QByteArray m_address;
    QByteArray m_savedAddress;
    bool m_hadAddress = false;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_store;
    mutable int m_serial = 0;
};
