#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Modifiers as the shortcut rules see them; the Windows key is Command.
struct WinMods
{
    qint64 rawValue = 0;

    static constexpr qint64 shift = 1;
    static constexpr qint64 control = 2;
    static constexpr qint64 option = 4;
    static constexpr qint64 command = 8;
    static constexpr qint64 function = 16; // set by the system on arrows, Home, End …

    constexpr WinMods() = default;
    constexpr WinMods(qint64 raw) : rawValue(raw) {}
    constexpr bool contains(qint64 bits) const { return (rawValue & bits) == bits; }
    constexpr WinMods without(qint64 bits) const { return WinMods(rawValue & ~bits); }
    constexpr WinMods with(qint64 bits) const { return WinMods(rawValue | bits); }
    friend constexpr bool operator==(WinMods, WinMods) = default;

    // From session-event modifier flags.
    static WinMods fromEventFlags(quint64 flags);
};

// What a lone press of the Windows key does.
enum class WinKeyAction
{
    off,
    spotlight,
    launchpad
};

namespace WinKeyActions {
inline constexpr std::array<WinKeyAction, 3> allCases{WinKeyAction::off, WinKeyAction::spotlight,
                                                      WinKeyAction::launchpad};
QString toString(WinKeyAction action);
std::optional<WinKeyAction> fromString(const QString &raw);
QString title(WinKeyAction action);
} // namespace WinKeyActions

// The user's Windows-style shortcut settings, stored as JSON under "winKeysShortcuts".
struct WinShortcutOptions
{
    bool swapCtrlCmd = false;
    bool homeEnd = false;
    bool ctrlBackspace = false;
    WinKeyAction winKey = WinKeyAction::off;
    QStringList exceptions = defaultExceptions();

    friend bool operator==(const WinShortcutOptions &, const WinShortcutOptions &) = default;

    bool anyEnabled() const { return swapCtrlCmd || homeEnd || ctrlBackspace || winKey != WinKeyAction::off; }
    bool needsFlags() const { return winKey != WinKeyAction::off; }

    // Terminal applications, where shortcuts keep their own meaning: those installed here (desktop
    // entries of the category TerminalEmulator, by id), then the other system's.
    static const QStringList &defaultExceptions();
    static QStringList installedTerminals();
    // The other system's terminals: a list shows them only where they are installed.
    static const QStringList &otherSystemTerminals();

    QByteArray toJson() const;
    // Missing keys take their defaults; a wrong type or an unknown action fails the whole.
    static std::optional<WinShortcutOptions> fromJson(const QByteArray &json);
};
