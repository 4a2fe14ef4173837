#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the environment variables module.
namespace EnvFlags {

inline constexpr LaunchFlag home{
    .name = "--env-home",
    .count = 1,
    .valueText = "<klasör>",
    .help = "ortam değişkenleri o klasörü ev klasörü sayar, komutları çalıştırmadan gösterir"};
inline constexpr LaunchFlag link{.name = "--env-link",
                                 .help = "(--env-home ile) başlangıçta o evin profillerini bağlar"};
inline constexpr LaunchFlag tab{.name = "--env-tab",
                                .count = 1,
                                .valueText = "user|system|current|sdk",
                                .help = "ortam sayfası o sekmede açılır",
    .choices = "user|system|current|sdk"};
inline constexpr LaunchFlag pathEditor{.name = "--env-path-editor",
                                       .help = "ortam sayfası her kurulduğunda PATH düzenleyicisi açılır"};
inline constexpr LaunchFlag print{
    .name = "--env-print",
    .count = 1,
    .valueText = "system|current|apps",
    .help = "sistem PATH'ini (klasör, dosya), giriş kabuğunun ya da uygulamaların ortamını (AD=değer) satır "
            "satır yazdırır, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes,
    .choices = "system|current|apps"};

} // namespace EnvFlags
