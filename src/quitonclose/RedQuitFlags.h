#pragma once

#include "platform/LaunchFlag.h"

// The launch flag of quit-on-close.
namespace RedQuitFlags {

inline constexpr LaunchFlag dryRun{
    .name = "--redquit-dry-run",
    .help = "kapat tuşuyla çık hiçbir uygulamayı kapatmaz, her kararı standart hataya yazar"};

} // namespace RedQuitFlags
