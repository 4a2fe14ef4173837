#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the context menu in the desktop's file managers.
namespace ContextMenuFlags {

inline constexpr LaunchFlag registerPrint{
    .name = "--contextmenu-register-print",
    .help = "menüyü bulunan dosya yöneticilerine eylem olarak yazar, her dosyayı sekmeyle ayrılmış bir "
            "satırla (dosya yöneticisi, yol, eylem sayısı) yazdırır, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag unregister{.name = "--contextmenu-unregister",
                                       .help =
                                           "menünün eylemlerini bütün dosya yöneticilerinden kaldırır, çıkar",
                                       .printsAndEnds = true,
                                       .core = LaunchFlag::Core::yes};

} // namespace ContextMenuFlags
