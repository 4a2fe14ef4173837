#pragma once

#include <QString>
#include <optional>

class KeyboardLayout;

// How keys are named on key caps: fixed names for the special keys, the U.S. characters as a
// fallback, and the current keyboard layout's own characters for character keys.
namespace KeyNames {

// Special-key name, else the U.S. character, else "#" and the code.
QString name(quint32 keyCode);
// Not in the table of special keys.
bool isCharacterKey(quint32 keyCode);
// F1 to F15.
bool isFunctionKey(quint32 keyCode);
// The name as the current keyboard layout prints it, upper-cased the Turkish way.
QString layoutName(quint32 keyCode);
// What the layout produces for the key without modifiers (at most 4 UTF-16 code units).
std::optional<QString> character(quint32 keyCode, const KeyboardLayout &layout);
// Any scalar of general category Cc or Cf.
bool hasControlCharacter(const QString &text);

} // namespace KeyNames
