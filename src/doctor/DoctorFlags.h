#pragma once

#include "platform/LaunchFlag.h"

// The launch flag of the system checks.
namespace DoctorFlags {

inline constexpr LaunchFlag print{
    .name = "--doctor-print",
    .help = "sistem denetimlerini bir kez çalıştırır, Markdown raporunu yazdırır ve çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};

} // namespace DoctorFlags
