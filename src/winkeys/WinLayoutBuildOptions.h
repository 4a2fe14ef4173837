#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The kind of Mac keyboard: decides the key codes of the two keys ISO and ANSI exchange.
enum class MacKeyboardKind
{
    iso,
    ansi
};
// Which Option keys act as AltGr.
enum class AltGrMode
{
    bothOptions,
    rightOptionOnly
};

namespace MacKeyboardKinds {
inline constexpr std::array<MacKeyboardKind, 2> allCases{MacKeyboardKind::iso, MacKeyboardKind::ansi};
QString toString(MacKeyboardKind kind);
std::optional<MacKeyboardKind> fromString(const QString &raw);
QString title(MacKeyboardKind kind); // "ISO", "ANSI"
} // namespace MacKeyboardKinds

namespace AltGrModes {
inline constexpr std::array<AltGrMode, 2> allCases{AltGrMode::bothOptions, AltGrMode::rightOptionOnly};
QString toString(AltGrMode mode);
std::optional<AltGrMode> fromString(const QString &raw);
} // namespace AltGrModes

// Build options of the generated layouts, stored as JSON under "winKeysLayoutBuild".
struct WinLayoutBuildOptions
{
    MacKeyboardKind keyboard = MacKeyboardKind::iso;
    AltGrMode altGr = AltGrMode::bothOptions;

    friend bool operator==(const WinLayoutBuildOptions &, const WinLayoutBuildOptions &) = default;

    QByteArray toJson() const;
    // Strict: both keys must be there with one of their raw values.
    static std::optional<WinLayoutBuildOptions> fromJson(const QByteArray &json);
};
