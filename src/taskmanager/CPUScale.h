#pragma once

#include <QList>
#include <QString>
#include <optional>

// How the task manager states CPU use: against the whole machine (at most 100 %, the Windows
// way) or per core (the Mac way). Stored by raw value under "cpuScale".
enum class CPUScale
{
    total,
    perCore
};

namespace CPUScales {

inline const QString defaultsKey = QStringLiteral("cpuScale");

const QList<CPUScale> &allCases();
QString rawValue(CPUScale scale);
QString title(CPUScale scale);
std::optional<CPUScale> fromRawValue(const QString &raw);
// The stored choice, `total` when nothing (or something unknown) is stored.
CPUScale stored();

} // namespace CPUScales
