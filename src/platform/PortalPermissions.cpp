#include "platform/PortalPermissions.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <functional>

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
constexpr int kPortalTimeoutMs = 5000;

bool portalIsKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'-' || u == u'.';
}

// Runs fn on a connection of its own to the session bus of the environment; the error text
// when there is no bus.
std::optional<QString> portalWithBus(const std::function<void(QDBusConnection &)> &fn)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QStringLiteral("Oturum veri yolu yok");
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("tessaran-permissions-") + QString::number(++serial);
    std::optional<QString> error;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        if (!bus.isConnected())
            error = bus.lastError().message();
        else
            fn(bus);
    }
    QDBusConnection::disconnectFromBus(name);
    return error;
}

QDBusMessage portalCall(QDBusConnection &bus, const QString &method, const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PortalPermissions::service, kPortalPath,
                                                       PortalPermissions::service, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kPortalTimeoutMs);
}

QString portalErrorText(const QDBusMessage &reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

// a{sas}: application id → values.
QList<QPair<QString, QStringList>> portalPermissions(const QVariant &value)
{
    QList<QPair<QString, QStringList>> out;
    if (!value.canConvert<QDBusArgument>())
        return out;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::MapType)
        return out;
    arg.beginMap();
    while (!arg.atEnd()) {
        QString app;
        QStringList values;
        arg.beginMapEntry();
        arg >> app >> values;
        arg.endMapEntry();
        out.append({app, values});
    }
    arg.endMap();
    return out;
}

// Lists the tables and looks their resources up, up to `limit` of them; those past it are only
// counted. With `onlyApp`, only that application's answers are kept. The store's error, when the
// bus has no store to answer.
std::optional<QString> portalReadOn(QDBusConnection &bus, const QStringList &tables, qsizetype limit,
                                    const QString *onlyApp, PortalPermissions::ReadResult &result)
{
    qsizetype seen = 0;
    for (const QString &table : tables) {
        const QDBusMessage listed = portalCall(bus, QStringLiteral("List"), {table});
        if (listed.type() == QDBusMessage::ErrorMessage) {
            // A bus without the store answers every table so; say so once, as the read's error.
            if (listed.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                listed.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                listed.errorName() == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
                return portalErrorText(listed);
            continue;
        }
        const QStringList ids = listed.arguments().value(0).toStringList();
        const qsizetype looked = std::min(ids.size(), std::max<qsizetype>(0, limit - seen));
        result.notShown += ids.size() - looked;
        seen += looked;
        // Asked in runs, each sent whole before its answers are awaited: thousands of resources
        // cost seconds, not a round trip each. A run stays below the bus's limit of replies awaited.
        constexpr qsizetype kRun = 64;
        for (qsizetype from = 0; from < looked; from += kRun) {
            QList<QPair<QString, QDBusPendingCall>> pending;
            for (qsizetype i = from; i < std::min(looked, from + kRun); ++i) {
                QDBusMessage call = QDBusMessage::createMethodCall(PortalPermissions::service, kPortalPath,
                                                                   PortalPermissions::service,
                                                                   QStringLiteral("Lookup"));
                call.setArguments({table, ids.at(i)});
                pending.append({ids.at(i), bus.asyncCall(call, kPortalTimeoutMs)});
            }
            for (auto &[id, answer] : pending) {
                answer.waitForFinished();
                const QDBusMessage found = answer.reply();
                if (found.type() != QDBusMessage::ReplyMessage)
                    continue;
                for (const auto &[app, values] : portalPermissions(found.arguments().value(0))) {
                    if (!onlyApp || app == *onlyApp)
                        result.grants.append({table, id, app, values});
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> portalRemoveOn(QDBusConnection &bus, const QString &table, const QString &id,
                                      const QString &app)
{
    const QDBusMessage reply = portalCall(bus, QStringLiteral("DeletePermission"), {table, id, app});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return portalErrorText(reply);
    return std::nullopt;
}

} // namespace

namespace PortalPermissions {

const QStringList &knownTables()
{
    static const QStringList tables{QStringLiteral("devices"),    QStringLiteral("location"),
                                    QStringLiteral("screenshot"), QStringLiteral("notifications"),
                                    QStringLiteral("background"), QStringLiteral("wallpaper"),
                                    QStringLiteral("gamemode"),   QStringLiteral("realtime")};
    return tables;
}

QStringList tables(const QString &dataHome)
{
    QStringList out = knownTables();
    // The store keeps one file per table; only the names are read here.
    const QStringList files = QDir(dataHome + QStringLiteral("/flatpak/db"))
                                  .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : files) {
        if (isValidKey(file) && !out.contains(file))
            out.append(file);
    }
    return out;
}

bool available()
{
    bool found = false;
    const auto error = portalWithBus([&](QDBusConnection &bus) {
        QDBusConnectionInterface *iface = bus.interface();
        if (!iface)
            return;
        if (iface->isServiceRegistered(service).value()) {
            found = true;
            return;
        }
        const QDBusReply<QStringList> activatable = iface->call(QStringLiteral("ListActivatableNames"));
        found = activatable.isValid() && activatable.value().contains(service);
    });
    return !error && found;
}

ReadResult read(const QStringList &tables, qsizetype limit)
{
    ReadResult result;
    std::optional<QString> storeError;
    const auto busError = portalWithBus([&](QDBusConnection &bus) {
        storeError = portalReadOn(bus, tables, limit, nullptr, result);
    });
    result.error = busError ? busError : storeError;
    if (result.error) {
        result.grants.clear();
        result.notShown = 0;
    }
    return result;
}

std::optional<QString> removeGrant(const QString &table, const QString &id, const QString &app)
{
    if (!isValidKey(table) || !isValidKey(id) || !isValidAppID(app))
        return QStringLiteral("Geçersiz kimlik");
    std::optional<QString> refused;
    const auto error = portalWithBus([&](QDBusConnection &bus) { refused = portalRemoveOn(bus, table, id, app); });
    return error ? error : refused;
}

std::optional<QString> removeApp(const QString &app, const QStringList &tables)
{
    if (app.isEmpty() || !isValidAppID(app))
        return QStringLiteral("Geçersiz kimlik");
    // A program that adds answers as fast as they go would keep a loop going for ever.
    constexpr int kPasses = 3;
    std::optional<QString> failed;
    const auto busError = portalWithBus([&](QDBusConnection &bus) {
        for (int pass = 0; pass < kPasses; ++pass) {
            ReadResult found;
            if (const auto error = portalReadOn(bus, tables, maxScannedForRemoval, &app, found)) {
                failed = error;
                return;
            }
            if (found.grants.isEmpty() && found.notShown == 0)
                return;
            for (const Grant &g : found.grants) {
                if (!isValidKey(g.table) || !isValidKey(g.id))
                    continue;
                if (const auto error = portalRemoveOn(bus, g.table, g.id, g.app)) {
                    failed = error;
                    return;
                }
            }
            if (found.notShown > 0) {
                // What lies past the limit was never looked at: the reset cannot say it is done.
                failed = QStringLiteral("izin deposunda bakılamayan %1 kaynak kaldı").arg(found.notShown);
                return;
            }
        }
        ReadResult left;
        if (const auto error = portalReadOn(bus, tables, maxScannedForRemoval, &app, left)) {
            failed = error;
            return;
        }
        if (!left.grants.isEmpty())
            failed = QStringLiteral("%1 izin kaldırılamadı (yeniden eklendi)").arg(left.grants.size());
    });
    return busError ? busError : failed;
}

bool isValidAppID(const QString &app)
{
    if (app.isEmpty())
        return true;
    if (app.size() > 255)
        return false;
    const QStringList parts = app.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.at(0).isDigit() || part.at(0) == QLatin1Char('-'))
            return false;
        for (QChar c : part) {
            if (!portalIsKeyChar(c) || c == QLatin1Char('.'))
                return false;
        }
    }
    return true;
}

bool isValidKey(const QString &key)
{
    if (key.isEmpty() || key.size() > 255 || key.startsWith(QLatin1Char('-')) ||
        key.startsWith(QLatin1Char('.')))
        return false;
    return std::all_of(key.cbegin(), key.cend(), portalIsKeyChar);
}

} // namespace PortalPermissions
