#pragma once

#include "platform/LaunchFlag.h"

// The launch flags that shape the windows and pages, read by the kit and by several modules.
namespace UiFlags {

inline constexpr LaunchFlag appearance{.name = "--appearance",
                                       .count = 1,
                                       .valueText = "<ad>",
                                       .help = "\"dark\" koyu görünüm, başka her ad açık görünüm"};
inline constexpr LaunchFlag size{.name = "--size",
                                 .count = 2,
                                 .valueText = "<genişlik> <yükseklik>",
                                 .help = "ana pencerenin boyutu (en az 860 × 560)"};
inline constexpr LaunchFlag scrollTo{.name = "--scroll-to",
                                     .count = 1,
                                     .valueText = "<bölüm>",
                                     .help = "Alt-Tab ya da klavye sayfası o bölüme kayar"};

} // namespace UiFlags
