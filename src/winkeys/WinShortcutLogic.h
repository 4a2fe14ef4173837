#pragma once

#include "platform/KeyCodes.h"
#include "winkeys/WinShortcutOptions.h"

#include <QSet>
#include <optional>

struct Shortcut;

// The Windows-style shortcut rules, free of any platform call.
namespace WinShortcutLogic {

namespace Key = KeyCode;

struct Combo
{
    qint64 code = 0;
    WinMods mods;

    friend bool operator==(const Combo &, const Combo &) = default;
    // From a global shortcut: Carbon mask bits 256 Command, 512 Shift, 2048 Option, 4096 Control.
    static Combo fromShortcut(const Shortcut &shortcut);
};

inline size_t qHash(const Combo &combo, size_t seed = 0)
{
    return ::qHash(std::pair<qint64, qint64>(combo.code, combo.mods.rawValue), seed);
}

// The combination to put on the event, or nothing to let it pass unchanged.
std::optional<Combo> remap(qint64 code, WinMods mods, const std::optional<QString> &frontApp,
                           const WinShortcutOptions &options, const QSet<Combo> &active);

} // namespace WinShortcutLogic

// Recognises a lone press and release of the Windows key.
struct WinKeyTapState
{
    static constexpr double maxTap = 0.5;
    std::optional<double> armedAt;

    // True exactly when a lone press just ended within the limit.
    bool update(WinMods mods, double now);
    void reset() { armedAt.reset(); }
};
