#include "permissions/TCCGrouping.h"

#include "permissions/TCCCatalog.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Names compare as the user's Turkish locale does.
int tccGroupingCompare(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    thread_local QCollator caseSensitive = [] {
        QCollator c(QLocale(QLocale::Turkish, QLocale::Turkey));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator caseInsensitive = [] {
        QCollator c(QLocale(QLocale::Turkish, QLocale::Turkey));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return (sensitivity == Qt::CaseSensitive ? caseSensitive : caseInsensitive).compare(a, b);
}

} // namespace

int TCCAppGroup::grantedCount() const
{
    return static_cast<int>(std::count_if(entries.cbegin(), entries.cend(),
                                          [](const TCCEntry &e) { return TCCAuthInfo::isGranted(e.auth); }));
}

bool TCCAppGroup::isSystem() const
{
    return !entries.isEmpty() && entries.first().isSystemClient();
}

namespace TCCGrouping {

QList<TCCEntry> sortedForApp(const QList<TCCEntry> &entries)
{
    struct Keyed
    {
        TCCEntry entry;
        QString title;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(entries.size()));
    for (const TCCEntry &e : entries)
        keyed.push_back({e, TCCCatalog::info(e.service).title});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.entry.auth != b.entry.auth)
            return TCCAuthInfo::precedes(a.entry.auth, b.entry.auth);
        return tccGroupingCompare(a.title, b.title, Qt::CaseSensitive) < 0;
    });
    QList<TCCEntry> out;
    out.reserve(entries.size());
    for (Keyed &k : keyed)
        out.append(std::move(k.entry));
    return out;
}

QList<TCCAppGroup> byApp(const QList<TCCEntry> &entries, bool includeSystem)
{
    QList<TCCAppGroup> groups;
    QHash<QString, qsizetype> index;
    for (const TCCEntry &e : entries) {
        if (!includeSystem && e.isSystemClient())
            continue;
        auto it = index.constFind(e.client);
        if (it == index.constEnd()) {
            it = index.insert(e.client, groups.size());
            TCCAppGroup group;
            group.id = e.client;
            group.isBundle = e.isBundle();
            groups.append(group);
        }
        groups[*it].entries.append(e);
    }
    for (TCCAppGroup &group : groups)
        group.entries = sortedForApp(group.entries);

    std::vector<std::pair<int, TCCAppGroup>> counted;
    counted.reserve(static_cast<size_t>(groups.size()));
    for (TCCAppGroup &group : groups)
        counted.emplace_back(group.grantedCount(), std::move(group));
    std::stable_sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return tccGroupingCompare(a.second.id, b.second.id, Qt::CaseInsensitive) < 0;
    });
    QList<TCCAppGroup> out;
    out.reserve(groups.size());
    for (auto &pair : counted)
        out.append(std::move(pair.second));
    return out;
}

QList<TCCServiceInfo> services(const QList<TCCEntry> &entries)
{
    QSet<QString> present;
    for (const TCCEntry &e : entries)
        present.insert(e.service);
    QList<TCCServiceInfo> out;
    for (const TCCServiceInfo &row : TCCCatalog::all()) {
        if (row.primary || present.contains(row.id))
            out.append(row);
    }
    QStringList unknown;
    for (const QString &id : present) {
        if (!TCCCatalog::byID().contains(id))
            unknown.append(id);
    }
    std::sort(unknown.begin(), unknown.end());
    for (const QString &id : unknown)
        out.append(TCCCatalog::info(id));
    return out;
}

QList<TCCEntry> entries(const TCCServiceInfo &service, const QList<TCCEntry> &entries, bool includeSystem)
{
    QList<TCCEntry> out;
    for (const TCCEntry &e : entries) {
        if (e.service == service.id && (includeSystem || !e.isSystemClient()))
            out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const TCCEntry &a, const TCCEntry &b) {
        if (a.auth != b.auth)
            return TCCAuthInfo::precedes(a.auth, b.auth);
        return tccGroupingCompare(a.client, b.client, Qt::CaseInsensitive) < 0;
    });
    return out;
}

int grantedCount(const TCCServiceInfo &service, const QList<TCCEntry> &entries, bool includeSystem)
{
    return static_cast<int>(std::count_if(entries.cbegin(), entries.cend(), [&](const TCCEntry &e) {
        return e.service == service.id && TCCAuthInfo::isGranted(e.auth) &&
               (includeSystem || !e.isSystemClient());
    }));
}

} // namespace TCCGrouping
