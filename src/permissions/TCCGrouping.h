#pragma once

#include "permissions/TCCEntry.h"
#include "permissions/TCCServiceInfo.h"

#include <QList>
#include <QString>

// The rows of one client, as the application view of the permissions page shows them.
struct TCCAppGroup
{
    QString id;           // the client
    bool isBundle = true; // from the first row; true for a group without rows
    QList<TCCEntry> entries;

    int grantedCount() const;
    bool isSystem() const;

    bool operator==(const TCCAppGroup &) const = default;
};

// Arrangements of privacy rows for the two views of the permissions page. Pure; sorts are stable.
namespace TCCGrouping {

// One group per client; more granted rows first, then by client, case ignored.
QList<TCCAppGroup> byApp(const QList<TCCEntry> &entries, bool includeSystem);
// Granted rows first, then by the service's title.
QList<TCCEntry> sortedForApp(const QList<TCCEntry> &entries);
// The catalog's primary services and those with rows, in catalog order, then the services only the
// rows know, by identifier.
QList<TCCServiceInfo> services(const QList<TCCEntry> &entries);
QList<TCCEntry> entries(const TCCServiceInfo &service, const QList<TCCEntry> &entries, bool includeSystem);
int grantedCount(const TCCServiceInfo &service, const QList<TCCEntry> &entries, bool includeSystem);

} // namespace TCCGrouping
