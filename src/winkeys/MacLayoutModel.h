#pragma once

#include "winkeys/WinLayoutBuildOptions.h"

#include <QMap>
#include <QString>
#include <array>
#include <optional>

// What a key types in one layer: text, or a dead key named by its character.
struct MacKeyOut
{
    enum class Kind
    {
        text,
        dead
    };
    Kind kind = Kind::text;
    QString value;

    static MacKeyOut text(const QString &t) { return {Kind::text, t}; }
    static MacKeyOut dead(const QString &d) { return {Kind::dead, d}; }
    bool isDead() const { return kind == Kind::dead; }

    friend bool operator==(const MacKeyOut &, const MacKeyOut &) = default;
};

// The seven key maps of a generated layout; the value is the map's index in the file.
enum class MacLayer
{
    base = 0,
    shift = 1,
    caps = 2,
    option = 3,
    shiftOption = 4,
    command = 5,
    control = 6
};

namespace MacLayers {
inline constexpr std::array<MacLayer, 7> allCases{MacLayer::base,   MacLayer::shift,       MacLayer::caps,
                                                  MacLayer::option, MacLayer::shiftOption, MacLayer::command,
                                                  MacLayer::control};
std::optional<MacLayer> fromRawValue(int raw);
} // namespace MacLayers

// A generated Mac keyboard layout.
struct MacLayoutModel
{
    QString name;
    int id = 0;
    QMap<MacLayer, QMap<int, MacKeyOut>> layers;    // layer -> key code -> output
    QMap<QString, QMap<QString, QString>> deadKeys; // dead char -> base -> result
    AltGrMode altGr = AltGrMode::bothOptions;

    friend bool operator==(const MacLayoutModel &, const MacLayoutModel &) = default;
};
