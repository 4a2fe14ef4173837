#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the platform layer: which desktop, and stand-ins for the external tools.
namespace PlatformFlags {

inline constexpr LaunchFlag desktop{.name = "--desktop",
                                    .count = 1,
                                    .valueText = "sim",
                                    .help = "gerçek masaüstü açılabilse de benzetilmiş masaüstünde çalışır",
    .choices = "sim"};
inline constexpr LaunchFlag desktopPrint{.name = "--desktop-print",
                                         .help = "masaüstünün pencerelerini önden arkaya yazdırır ve çıkar",
                                         .printsAndEnds = true,
                                         .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag toolPath{
    .name = "--tool-path",
    .count = 1,
    .valueText = "AD=YOL",
    .help = "bilinen bir dış aracı başka bir mutlak yola yönlendirir (tekrarlanabilir)"};

} // namespace PlatformFlags
