#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the permissions module.
namespace PermissionsFlags {

inline constexpr LaunchFlag healthPrint{
    .name = "--perm-health-print",
    .count = 1,
    .valueText = "<yol>",
    .help = "Erişilebilirlik ve Ekran Kaydı izinlerinin tanısını dosyaya yazar ve çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag tccDb{
    .name = "--tcc-db",
    .count = 1,
    .valueText = "<yol>",
    .help = "izinler sayfası bu dosyayı kullanıcının gizlilik veritabanı olarak okur"};
inline constexpr LaunchFlag view{.name = "--perm-view",
                                 .count = 1,
                                 .valueText = "app|service",
                                 .help = "izinler sayfası o görünümde açılır (service: hizmete göre)",
    .choices = "app|service"};
inline constexpr LaunchFlag select{.name = "--perm-select",
                                   .count = 1,
                                   .valueText = "<kimlik>",
                                   .help = "izinler sayfası o uygulamayı ya da hizmeti seçili açılır"};

} // namespace PermissionsFlags
