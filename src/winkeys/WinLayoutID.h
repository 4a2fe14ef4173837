#pragma once

#include "winkeys/WinLayoutSource.h"

#include <QString>
#include <array>
#include <optional>

// The three Windows layouts the suite offers, with every name derived from them.
enum class WinLayoutID
{
    turkishQ,
    turkishF,
    usEnglish
};

namespace WinLayouts {

inline constexpr std::array<WinLayoutID, 3> allCases{WinLayoutID::turkishQ, WinLayoutID::turkishF,
                                                     WinLayoutID::usEnglish};

QString toString(WinLayoutID id);                          // raw value, e.g. "turkishQ"
std::optional<WinLayoutID> fromString(const QString &raw); // exact, case-sensitive

QString displayName(WinLayoutID id); // Turkish, menus and page
QString englishName(WinLayoutID id);
QString shortName(WinLayoutID id); // picker labels
QString fileName(WinLayoutID id);  // base name of the layout's files and the keyboard's name
int keyboardID(WinLayoutID id);
QString language(WinLayoutID id);
QString klcLabel(WinLayoutID id);
const QString &klcText(WinLayoutID id);
// The XKB layout our symbols file defines; each layout is one of its variants (toString).
inline const QString xkbLayout = QStringLiteral("tessaran");
// The identifier the input-source system lists the installed layout under: the XKB layout and
// variant as setxkbmap spells them, "tessaran(turkishQ)".
QString inputSourceID(WinLayoutID id);
// Parsed anew on each call.
WinLayoutSource source(WinLayoutID id);

} // namespace WinLayouts
