#pragma once

#include <QString>
#include <optional>

// The tabs of the programs page; the raw values are the "--programs-tab" values.
enum class ProgramsTab
{
    apps,
    formulae,
    orphans
};

namespace ProgramsTabs {
QString rawValue(ProgramsTab tab);
std::optional<ProgramsTab> fromRawValue(const QString &value); // exact match
} // namespace ProgramsTabs
