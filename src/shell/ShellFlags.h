#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the application shell.
namespace ShellFlags {

inline constexpr LaunchFlag help{.name = "--help",
                                 .help = "bu kullanım özetini yazdırır ve çıkar",
                                 .printsAndEnds = true,
                                 .core = LaunchFlag::Core::yes,
                                 .alias = "-h"};
inline constexpr LaunchFlag version{.name = "--version",
                                    .help = "\"Tessaran <sürüm>\" yazdırır ve çıkar",
                                    .printsAndEnds = true,
                                    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag assumeVisible{
    .name = "--assume-visible",
    .help = "ana pencere örtülü ya da gizliyken de görev yöneticisi için görünür sayılır"};
inline constexpr LaunchFlag previewContent{.name = "--preview-content",
                                           .help = "modül kapalıyken de sayfası içeriğini gösterir"};

} // namespace ShellFlags
