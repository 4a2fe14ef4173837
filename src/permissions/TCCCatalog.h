#pragma once

#include "permissions/TCCServiceInfo.h"

#include <QHash>
#include <QList>

// The privacy services the program knows, in a fixed order.
namespace TCCCatalog {

const QList<TCCServiceInfo> &all();
const QHash<QString, TCCServiceInfo> &byID();
// The catalog row, or a description made from the identifier itself; never fails.
TCCServiceInfo info(const QString &serviceID);

} // namespace TCCCatalog
