#pragma once

#include "winkeys/WinLayoutBuildOptions.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Windows scan codes to Mac virtual key codes, and the rows of the on-screen keyboard.
namespace WinScanMap {

const QMap<int, int> &table(); // 48 entries, same position on both keyboards
// 0x29 and 0x56 trade key codes 10 and 50 between ISO and ANSI.
std::optional<int> macKeyCode(int scancode, MacKeyboardKind kind);
const QList<QList<int>> &rows(); // four character rows, left to right
// The XKB (evdev) name of the key at a scan code's position, "TLDE", "AD01" …; empty when the
// scan code has none. Linux reports these two keys by position, so no ISO/ANSI exchange here.
QString xkbKeyName(int scancode);

} // namespace WinScanMap
