#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the installed-programs module.
namespace ProgramsFlags {

inline constexpr LaunchFlag root{.name = "--programs-root",
                                 .count = 1,
                                 .valueText = "<klasör>",
                                 .help = "kurulu programlar o klasörün altındaki sınama köklerinde aranır"};
inline constexpr LaunchFlag selfTest{
    .name = "--programs-selftest",
    .help = "(--programs-root ile) tarar, sınama uygulamasını kaldırır, öksüzleri siler ve çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag orphansPrint{.name = "--programs-orphans-print",
                                         .help = "öksüz artık gruplarını listeler ve çıkar",
                                         .printsAndEnds = true,
                                         .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag print{
    .name = "--programs-print",
    .help = "uygulamaları sekmeyle ayrılmış satırlarla (ad, kimlik, kaynak, paket, sürüm) yazdırır, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag tab{.name = "--programs-tab",
                                .count = 1,
                                .valueText = "apps|formulae|orphans",
                                .help = "programlar sayfası o sekmede açılır",
    .choices = "apps|formulae|orphans"};
inline constexpr LaunchFlag uninstall{.name = "--programs-uninstall",
                                      .count = 1,
                                      .valueText = "<paket kimliği>",
                                      .help =
                                          "programlar sayfası o uygulamayı seçer ve kaldırma sayfasını açar"};

} // namespace ProgramsFlags
