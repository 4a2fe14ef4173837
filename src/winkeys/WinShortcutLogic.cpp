#include "winkeys/WinShortcutLogic.h"

#include "app/Shortcut.h"

namespace WinShortcutLogic {

Combo Combo::fromShortcut(const Shortcut &shortcut)
{
    qint64 mods = 0;
    if (shortcut.modifiers & 256)
        mods |= WinMods::command;
    if (shortcut.modifiers & 512)
        mods |= WinMods::shift;
    if (shortcut.modifiers & 2048)
        mods |= WinMods::option;
    if (shortcut.modifiers & 4096)
        mods |= WinMods::control;
    return Combo{qint64(shortcut.keyCode), WinMods(mods)};
}

std::optional<Combo> remap(qint64 code, WinMods mods, const std::optional<QString> &frontApp,
                           const WinShortcutOptions &options, const QSet<Combo> &active)
{
    if (frontApp && options.exceptions.contains(*frontApp))
        return std::nullopt;
    if (!active.isEmpty() && active.contains(Combo{code, mods.without(WinMods::function)}))
        return std::nullopt;

    const WinMods kept(mods.rawValue & (WinMods::shift | WinMods::function));
    const bool control = mods.contains(WinMods::control);
    const bool option = mods.contains(WinMods::option);
    const bool command = mods.contains(WinMods::command);

    if (options.homeEnd && (code == Key::home || code == Key::end) && !option && !command) {
        const qint64 to =
            code == Key::home ? (control ? Key::up : Key::left) : (control ? Key::down : Key::right);
        return Combo{to, kept.with(WinMods::command)};
    }
    if (options.ctrlBackspace && (code == Key::deleteKey || code == Key::forwardDelete) && control &&
        !option && !command)
        return Combo{code, kept.with(WinMods::option)};
    if (!options.swapCtrlCmd || code == Key::tab)
        return std::nullopt;
    if (control && !command && (code == Key::left || code == Key::right))
        return Combo{
            code, mods.without(WinMods::control | WinMods::option | WinMods::command).with(WinMods::option)};
    if (control == command)
        return std::nullopt;
    const WinMods swapped =
        mods.without(WinMods::control | WinMods::command).with(control ? WinMods::command : WinMods::control);
    return Combo{code, swapped};
}

} // namespace WinShortcutLogic

bool WinKeyTapState::update(WinMods mods, double now)
{
    const WinMods held = mods.without(WinMods::function);
    if (held.rawValue == 0) {
        if (!armedAt)
            return false;
        const double elapsed = now - *armedAt;
        armedAt.reset();
        return elapsed <= maxTap;
    }
    if (held.rawValue == WinMods::command) {
        if (!armedAt)
            armedAt = now;
        return false;
    }
    armedAt.reset();
    return false;
}
