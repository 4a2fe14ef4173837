#pragma once

#include "platform/LaunchFlag.h"

// The launch flags the application core reads.
namespace AppFlags {

inline constexpr LaunchFlag select{
    .name = "--select",
    .count = 1,
    .valueText = "<sayfa>",
    .help = "ana pencerenin ilk gösterdiği sayfa (\"overview\" ya da bir modül kimliği)"};
inline constexpr LaunchFlag printShortcuts{
    .name = "--print-shortcuts", .help = "bir saniye sonra etkin genel kısayolları standart hataya yazar"};
inline constexpr LaunchFlag logCommands{
    .name = "--log-commands",
    .help = "eklentiden gelen her komutu (kabul ya da ret) standart hataya da yazar"};
inline constexpr LaunchFlag snapPreviewDemo{
    .name = "--snap-preview-demo",
    .help = "iki saniye sonra yaslama önizlemesini ekranın sol yarısında gösterir"};

} // namespace AppFlags
