#include "programs/LeftoverScan.h"

#include <QStringList>
#include <algorithm>

namespace LeftoverScan {

const QList<Category> &userCategories()
{
    static const QList<Category> table = {
        {QStringLiteral("Application Support"), QStringLiteral("Uygulama verisi"), true},
        {QStringLiteral("Caches"), QStringLiteral("Önbellek"), true},
        {QStringLiteral("Preferences"), QStringLiteral("Tercihler"), false},
        {QStringLiteral("Preferences/ByHost"), QStringLiteral("Tercihler (bu Mac)"), false},
        {QStringLiteral("Saved Application State"), QStringLiteral("Pencere durumu"), false},
        {QStringLiteral("Containers"), QStringLiteral("Kapsayıcı"), false},
        {QStringLiteral("Group Containers"), QStringLiteral("Grup kapsayıcı"), false},
        {QStringLiteral("Application Scripts"), QStringLiteral("Uygulama betikleri"), false},
        {QStringLiteral("Logs"), QStringLiteral("Günlükler"), true},
        {QStringLiteral("HTTPStorages"), QStringLiteral("HTTP depolama"), false},
        {QStringLiteral("WebKit"), QStringLiteral("WebKit verisi"), false},
        {QStringLiteral("Cookies"), QStringLiteral("Çerezler"), false},
        {QStringLiteral("LaunchAgents"), QStringLiteral("Başlangıç öğesi"), false},
    };
    return table;
}

const QList<Category> &systemCategories()
{
    static const QList<Category> table = {
        {QStringLiteral("Application Support"), QStringLiteral("Uygulama verisi (sistem)"), true},
        {QStringLiteral("Caches"), QStringLiteral("Önbellek (sistem)"), false},
        {QStringLiteral("Preferences"), QStringLiteral("Tercihler (sistem)"), false},
        {QStringLiteral("LaunchAgents"), QStringLiteral("Başlangıç öğesi (sistem)"), false},
        {QStringLiteral("LaunchDaemons"), QStringLiteral("Arka plan hizmeti"), false},
        {QStringLiteral("PrivilegedHelperTools"), QStringLiteral("Yetkili yardımcı"), false},
        {QStringLiteral("Logs"), QStringLiteral("Günlükler (sistem)"), true},
    };
    return table;
}

const QSet<QString> &genericNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"google",
                                 "microsoft",
                                 "apple",
                                 "adobe",
                                 "jetbrains",
                                 "mozilla",
                                 "library",
                                 "caches",
                                 "logs",
                                 "crashreporter",
                                 "diagnosticreports",
                                 "utilities",
                                 "helper",
                                 "app",
                                 "application",
                                 "com.apple",
                                 "cloudkit",
                                 "icloud",
                                 "steam",
                                 "electron",
                                 "chromium",
                                 "java",
                                 "python"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

QString stem(const QString &entry)
{
    for (const char *suffix : {".plist", ".savedState", ".binarycookies"}) {
        if (entry.endsWith(QLatin1String(suffix)))
            return entry.chopped(qsizetype(qstrlen(suffix)));
    }
    return entry;
}

std::optional<Match> match(const QString &entry, const std::optional<QString> &bundleID,
                           const QStringList &names, const std::optional<QString> &teamID, bool byName,
                           bool groupContainers, const QSet<QString> &otherIDs)
{
    const QString key = stem(entry).toLower();
    const QString id = bundleID.value_or(QString()).toLower();
    if (!id.isEmpty()) {
        const QString idDot = id + QLatin1Char('.');
        for (const QString &other : otherIDs) {
            const QString related = other.toLower();
            if (related == id || !related.startsWith(idDot))
                continue;
            if (key == related || key.startsWith(related + QLatin1Char('.')))
                return std::nullopt; // belongs to the other application
        }
        if (key.startsWith(QLatin1String("com.apple.")) && !id.startsWith(QLatin1String("com.apple.")))
            return std::nullopt;
        if (key == id)
            return Match{true, QStringLiteral("bundle id")};
        // "com" as an identifier would claim every "com.*" entry: only a real reverse-DNS name
        // (two parts at least, none empty) stands for the entries under it.
        const QStringList parts = id.split(QLatin1Char('.'));
        const bool specific = parts.size() >= 2 && !parts.contains(QString());
        if (specific && key.startsWith(idDot))
            return Match{true, QStringLiteral("bundle id öneki")};
        if (groupContainers) {
            if (key == QLatin1String("group.") + id || (specific && key.endsWith(QLatin1Char('.') + id)))
                return Match{true, QStringLiteral("grup kimliği")};
            const QString team = teamID.value_or(QString()).toLower();
            if (!team.isEmpty() && key.startsWith(team + QLatin1Char('.')))
                return Match{false, QStringLiteral("aynı geliştirici ekibi")};
        }
    }
    if (!byName)
        return std::nullopt;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        if (lower.size() < 3 || genericNames().contains(lower))
            continue;
        QString squeezed = lower;
        squeezed.remove(QLatin1Char(' '));
        if (key == lower || key == squeezed)
            return Match{true, QStringLiteral("uygulama adı")};
    }
    return std::nullopt;
}

QList<LeftoverItem> scan(const ProgramInfo &app, const std::optional<QString> &teamID,
                         const ProgramsRoots &roots, const QSet<QString> &installedIDs, const Lister &list)
{
    QSet<QString> otherIDs = installedIDs;
    otherIDs.remove(app.bundleID.value_or(QString()));
    const QStringList names = app.allNames();

    QList<LeftoverItem> items;
    QSet<QString> produced;
    auto visit = [&](const QString &library, const QList<Category> &categories, bool needsAdmin) {
        for (const Category &category : categories) {
            const QString folder = library + QLatin1Char('/') + category.dir;
            QStringList entries = list(folder).value_or(QStringList());
            std::sort(entries.begin(), entries.end());
            const bool groups = category.dir == QLatin1String("Group Containers");
            for (const QString &entry : entries) {
                if (entry.startsWith(QLatin1Char('.')))
                    continue;
                const auto hit = match(entry, app.bundleID, names, teamID, category.byName, groups, otherIDs);
                if (!hit)
                    continue;
                const QString path = folder + QLatin1Char('/') + entry;
                if (produced.contains(path) || path == app.path)
                    continue;
                produced.insert(path);
                items << LeftoverItem{path, category.title, needsAdmin, hit->certain, hit->reason};
            }
        }
    };
    visit(roots.home + QStringLiteral("/Library"), userCategories(), false);
    visit(roots.systemLibrary, systemCategories(), true);
    return items;
}

} // namespace LeftoverScan
