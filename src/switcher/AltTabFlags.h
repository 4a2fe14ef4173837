#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the window switcher's scripted demo.
namespace AltTabFlags {

inline constexpr LaunchFlag demo{
    .name = "--alttab-demo",
    .count = 0,
    .valueText = "[real]",
    .help = "1,2 s sonra geçiş panelini örnek (real ile benzetilmiş masaüstünün) pencereleriyle açar",
    .form = LaunchFlag::Form::optional,
    .choices = "real"};
inline constexpr LaunchFlag demoSelect{
    .name = "--alttab-demo-select", .count = 1, .valueText = "<n>", .help = "gösterimde seçili kart"};
inline constexpr LaunchFlag demoNext{.name = "--alttab-demo-next",
                                     .count = 1,
                                     .valueText = "<sn>",
                                     .help = "gösterimde o kadar saniye sonra bir adım ilerler"};
inline constexpr LaunchFlag demoClose{.name = "--alttab-demo-close",
                                      .count = 1,
                                      .valueText = "<sn>",
                                      .help = "gösterimde paneli o kadar saniye sonra kapatır"};
inline constexpr LaunchFlag icons{.name = "--alttab-icons", .help = "kartlar simgeli gösterilir"};
inline constexpr LaunchFlag size{
    .name = "--alttab-size", .count = 1, .valueText = "small|medium|large", .help = "kartların boyu",
    .choices = "small|medium|large"};
inline constexpr LaunchFlag slow{.name = "--alttab-slow",
                                 .count = 1,
                                 .valueText = "<çarpan>",
                                 .help = "panelin hareketini o kat yavaşlatır"};

} // namespace AltTabFlags
