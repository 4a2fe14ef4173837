#pragma once

#include "permissions/TCCServiceInfo.h"

#include <QHash>
#include <QList>
#include <optional>

// The privacy services the program knows, in a fixed order.
namespace TCCCatalog {

const QList<TCCServiceInfo> &all();
const QHash<QString, TCCServiceInfo> &byID();
// Services only this desktop's permission store names ("devices/speakers"), described.
std::optional<TCCServiceInfo> storeOnlyInfo(const QString &serviceID);
// The catalog row, a store-only service, or a description made from the identifier itself; never fails.
TCCServiceInfo info(const QString &serviceID);

} // namespace TCCCatalog
