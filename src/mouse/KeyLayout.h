#pragma once

#include <QString>
#include <optional>

// Which key types a character on the current keyboard layout.
namespace KeyLayout {

// The lowest key code whose plain key-down (no modifiers) types exactly `character`; nothing
// without a layout, or when the character needs a modifier or a dead key.
std::optional<quint16> keyCode(const QString &character);

} // namespace KeyLayout
