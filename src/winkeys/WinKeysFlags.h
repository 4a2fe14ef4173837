#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the Windows keyboard layouts.
namespace WinKeysFlags {

inline constexpr LaunchFlag folder{.name = "--winkeys-folder",
                                   .count = 1,
                                   .valueText = "<klasör>",
                                   .help =
                                       "XKB dosyaları (symbols/, rules/) o klasöre yazılır, hiçbir giriş kaynağı kaydedilmez"};
inline constexpr LaunchFlag autoInstall{
    .name = "--winkeys-autoinstall",
    .help = "(--winkeys-folder ile) klavye sayfası göründüğünde düzenleri kurar"};
inline constexpr LaunchFlag preview{.name = "--winkeys-preview",
                                    .count = 1,
                                    .valueText = "turkishQ|turkishF|usEnglish",
                                    .help = "klavye sayfasının önizlemesi o düzende başlar",
    .choices = "turkishQ|turkishF|usEnglish"};
inline constexpr LaunchFlag altGr{.name = "--winkeys-altgr",
                                  .help = "klavye sayfasının önizlemesi AltGr katmanıyla başlar"};

} // namespace WinKeysFlags
