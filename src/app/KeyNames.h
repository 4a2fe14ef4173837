#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class KeyboardLayout;

// How keys are named on key caps, in menus and in printed lines: as a PC keyboard labels them
// (Ctrl, Alt, Shift, Super, Enter …), the U.S. characters as a fallback, and the current keyboard
// layout's own characters for character keys. Every text that names a key takes it from here.
namespace KeyNames {

inline const QString control = QStringLiteral("Ctrl");
inline const QString alt = QStringLiteral("Alt");
inline const QString altGr = QStringLiteral("AltGr");
inline const QString shift = QStringLiteral("Shift");
// The Windows key.
inline const QString super = QStringLiteral("Super");
inline const QString enter = QStringLiteral("Enter");
inline const QString tab = QStringLiteral("Tab");
inline const QString space = QStringLiteral("Boşluk");
inline const QString backspace = QStringLiteral("Backspace");
inline const QString del = QStringLiteral("Delete");
inline const QString escape = QStringLiteral("Esc");
inline const QString home = QStringLiteral("Home");
inline const QString end = QStringLiteral("End");
inline const QString pageUp = QStringLiteral("PgUp");
inline const QString pageDown = QStringLiteral("PgDn");

// The names of the modifiers in a Carbon-style mask: Ctrl, Alt, Shift, Super, in that order.
QStringList modifierNames(quint32 mask);
// Our name for one of Qt's key or modifier words ("Return", "Del", "Meta", "Left"); empty for a
// word we do not rename.
QString qtKeyName(QStringView qtName);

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
