#pragma once

#include "platform/LaunchFlag.h"

// The launch flag of the SDK versions.
namespace SdkFlags {

inline constexpr LaunchFlag selfTest{
    .name = "--sdk-selftest",
    .count = 1,
    .valueText = "<klasör>",
    .help = "(--env-home ile) SDK sürümlerini tarar, varsayılanları ve sürüm dosyalarını yazar, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};

} // namespace SdkFlags
