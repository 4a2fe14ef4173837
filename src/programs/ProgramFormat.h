#pragma once

#include "programs/OrphanGroup.h"
#include "programs/ProgramInfo.h"

#include <QCollator>
#include <QString>
#include <optional>

// The size and developer texts shown for programs, and the two name orderings.
namespace ProgramFormat {

// "—" when absent; "N bayt" under 1,000; decimal units from KB up ("KB" whole, "MB" one
// decimal, "GB" and up two), half rounded up, trailing zeros dropped, the locale's decimal mark.
QString bytes(std::optional<qint64> count);

// The developer named by a certificate's subject summary.
QString developerName(const QString &summary);

// A collator of the current locale; the C locale (which ignores collation settings) reads as
// English.
QCollator collator(bool numeric);

// Finder-like order (case-insensitive, digit runs by value); <0, 0, >0.
int compareNames(const QString &a, const QString &b);
// Stable, by name in that order.
void sortApps(QList<ProgramInfo> &apps);
// Stable, by id in the locale's case-insensitive order.
void sortOrphanGroups(QList<OrphanGroup> &groups);

} // namespace ProgramFormat
