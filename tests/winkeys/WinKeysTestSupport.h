#pragma once

#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"

#include <QList>
#include <QString>

namespace WinKeysTest {

inline QString ch(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

inline const WinLayoutBuildOptions isoBoth{MacKeyboardKind::iso, AltGrMode::bothOptions};
inline const WinLayoutBuildOptions isoRight{MacKeyboardKind::iso, AltGrMode::rightOptionOnly};
inline const WinLayoutBuildOptions ansiBoth{MacKeyboardKind::ansi, AltGrMode::bothOptions};
inline const QList<WinLayoutID> allLayouts{WinLayoutID::turkishQ, WinLayoutID::turkishF,
                                           WinLayoutID::usEnglish};

} // namespace WinKeysTest
