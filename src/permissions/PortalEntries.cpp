#include "permissions/PortalEntries.h"

#include "permissions/TCCCatalog.h"

namespace {

struct PortalMapped
{
    const char *table;
    const char *id;
    const char *service;
};

// Store resources that mean what a catalog service means.
const PortalMapped kPortalMapped[] = {
    {"devices", "camera", "kTCCServiceCamera"},
    {"devices", "microphone", "kTCCServiceMicrophone"},
    {"screenshot", "screenshot", "kTCCServiceScreenCapture"},
    {"location", "location", "Location"},
};

const QString kPortalProgram = QStringLiteral("flatpak");
const QString kPortalRemove = QStringLiteral("permission-remove");
const QString kPortalResetAll = QStringLiteral("permission-reset");

} // namespace

namespace PortalEntries {

QString serviceFor(const QString &table, const QString &id)
{
    for (const PortalMapped &m : kPortalMapped) {
        if (table == QLatin1String(m.table) && id == QLatin1String(m.id))
            return QLatin1String(m.service);
    }
    return table + QLatin1Char('/') + id;
}

std::optional<QPair<QString, QString>> keyFor(const QString &service)
{
    for (const PortalMapped &m : kPortalMapped) {
        if (service == QLatin1String(m.service))
            return QPair<QString, QString>(QLatin1String(m.table), QLatin1String(m.id));
    }
    const qsizetype slash = service.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    const QString table = service.left(slash);
    const QString id = service.mid(slash + 1);
    if (!PortalPermissions::isValidKey(table) || !PortalPermissions::isValidKey(id))
        return std::nullopt;
    return QPair<QString, QString>(table, id);
}

const QStringList &keptServices()
{
    static const QStringList services = [] {
        QStringList out;
        for (const TCCServiceInfo &info : TCCCatalog::all()) {
            for (const PortalMapped &m : kPortalMapped) {
                if (info.id == QLatin1String(m.service))
                    out.append(info.id);
            }
        }
        return out;
    }();
    return services;
}

TCCAuth authFor(const QString &table, const QStringList &values)
{
    if (values.isEmpty())
        return TCCAuth::unknown;
    const QString first = values.first();
    if (table == QLatin1String("location")) {
        // The location portal stores the accuracy it allows: none, exact, or something coarser.
        if (first == QLatin1String("NONE"))
            return TCCAuth::denied;
        if (first == QLatin1String("EXACT"))
            return TCCAuth::allowed;
        if (first == QLatin1String("COUNTRY") || first == QLatin1String("CITY") ||
            first == QLatin1String("NEIGHBORHOOD") || first == QLatin1String("STREET"))
            return TCCAuth::limited;
        return TCCAuth::unknown;
    }
    if (first == QLatin1String("yes"))
        return TCCAuth::allowed;
    if (first == QLatin1String("no"))
        return TCCAuth::denied;
    return TCCAuth::unknown;
}

std::optional<QString> accuracyText(const QString &accuracy)
{
    static const QList<QPair<QString, QString>> words{
        {QStringLiteral("NONE"), QStringLiteral("konum verilmez")},
        {QStringLiteral("COUNTRY"), QStringLiteral("ülke düzeyinde")},
        {QStringLiteral("CITY"), QStringLiteral("şehir düzeyinde")},
        {QStringLiteral("NEIGHBORHOOD"), QStringLiteral("mahalle düzeyinde")},
        {QStringLiteral("STREET"), QStringLiteral("sokak düzeyinde")},
        {QStringLiteral("EXACT"), QStringLiteral("tam konum")},
    };
    for (const auto &[value, text] : words) {
        if (value == accuracy)
            return text;
    }
    return std::nullopt;
}

QList<TCCEntry> fromGrants(const QList<PortalPermissions::Grant> &grants)
{
    QList<TCCEntry> out;
    for (const PortalPermissions::Grant &g : grants) {
        // The empty id stands for every unsandboxed program at once: no application to show.
        if (g.app.isEmpty() || !PortalPermissions::isValidAppID(g.app))
            continue;
        TCCEntry e;
        e.service = serviceFor(g.table, g.id);
        e.client = g.app;
        e.clientType = 0;
        e.auth = authFor(g.table, g.values);
        e.source = TCCSource::user;
        if (g.table == QLatin1String("location") && !g.values.isEmpty())
            e.accuracy = g.values.first();
        if (g.table == QLatin1String("location") && g.values.size() >= 2) {
            bool ok = false;
            const qint64 seconds = g.values.at(1).toLongLong(&ok);
            if (ok && seconds > 0)
                e.lastModified = QDateTime::fromSecsSinceEpoch(seconds);
        }
        out.append(e);
    }
    return out;
}

std::optional<QStringList> resetArguments(const TCCEntry &entry)
{
    const auto key = keyFor(entry.service);
    if (!key || entry.client.isEmpty() || !PortalPermissions::isValidAppID(entry.client))
        return std::nullopt;
    return QStringList{kPortalProgram, kPortalRemove, key->first, key->second, entry.client};
}

std::optional<QStringList> resetAllArguments(const QString &app)
{
    if (app.isEmpty() || !PortalPermissions::isValidAppID(app))
        return std::nullopt;
    return QStringList{kPortalProgram, kPortalResetAll, app};
}

bool isResetCommand(const QStringList &argv)
{
    return !argv.isEmpty() && argv.first() == kPortalProgram;
}

std::optional<QString> run(const QStringList &argv, const QString &dataHome)
{
    if (argv.size() == 5 && argv.at(0) == kPortalProgram && argv.at(1) == kPortalRemove)
        return PortalPermissions::removeGrant(argv.at(2), argv.at(3), argv.at(4));
    if (argv.size() == 3 && argv.at(0) == kPortalProgram && argv.at(1) == kPortalResetAll) {
        const QString app = argv.at(2);
        if (app.isEmpty() || !PortalPermissions::isValidAppID(app))
            return QStringLiteral("Geçersiz kimlik");
        // Every answer of the application, also those past what the page lists.
        return PortalPermissions::removeApp(app, PortalPermissions::tables(dataHome));
    }
    return QStringLiteral("Bilinmeyen komut");
}

} // namespace PortalEntries
