#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

class Defaults;

// How the task manager states CPU use: against the whole machine (at most 100 %, the Windows
// way) or per core (the Mac way). Stored by raw value in TaskManagerPrefs::cpuScale.
enum class CPUScale
{
    total,
    perCore
};

namespace CPUScales {

const QList<CPUScale> &allCases();
QString rawValue(CPUScale scale);
QString title(CPUScale scale);
std::optional<CPUScale> fromRawValue(const QString &raw);
// The stored choice, `total` when nothing (or something unknown) is stored.
CPUScale stored(Defaults &defaults);
// Read at each call: true only for a stored "perCore".
bool isPerCore(Defaults &defaults);

} // namespace CPUScales

// "%" and the number: one decimal below 10, none from 10 on, the decimal mark of the user's
// locale (taken once, on first use), no grouping.
QString formatPercent(double value);
QString formatPercent(double value, const QLocale &locale);

namespace CPUScales {

} // namespace CPUScales
