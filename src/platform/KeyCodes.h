#pragma once

#include <QtGlobal>

// The names of the numbers our key handling trades in. Key codes name physical keys the way the
// Mac's virtual key codes do (the U.S. layout's letters, whatever the current layout prints);
// modifier masks are the Carbon form global shortcuts are stored and registered in. Stored
// shortcuts hold these numbers, so they never change.
namespace KeyCode {

inline constexpr quint32 a = 0;
inline constexpr quint32 s = 1;
inline constexpr quint32 d = 2;
inline constexpr quint32 f = 3;
inline constexpr quint32 h = 4;
inline constexpr quint32 g = 5;
inline constexpr quint32 z = 6;
inline constexpr quint32 x = 7;
inline constexpr quint32 c = 8;
inline constexpr quint32 v = 9;
inline constexpr quint32 b = 11;
inline constexpr quint32 q = 12;
inline constexpr quint32 w = 13;
inline constexpr quint32 e = 14;
inline constexpr quint32 r = 15;
inline constexpr quint32 y = 16;
inline constexpr quint32 t = 17;
inline constexpr quint32 digit1 = 18;
inline constexpr quint32 digit2 = 19;
inline constexpr quint32 digit3 = 20;
inline constexpr quint32 digit4 = 21;
inline constexpr quint32 digit6 = 22;
inline constexpr quint32 digit5 = 23;
inline constexpr quint32 digit9 = 25;
inline constexpr quint32 digit7 = 26;
inline constexpr quint32 digit8 = 28;
inline constexpr quint32 digit0 = 29;
inline constexpr quint32 o = 31;
inline constexpr quint32 u = 32;
inline constexpr quint32 i = 34;
inline constexpr quint32 p = 35;
inline constexpr quint32 returnKey = 36;
inline constexpr quint32 l = 37;
inline constexpr quint32 j = 38;
inline constexpr quint32 k = 40;
inline constexpr quint32 n = 45;
inline constexpr quint32 m = 46;
inline constexpr quint32 tab = 48;
inline constexpr quint32 space = 49;
inline constexpr quint32 grave = 50;
inline constexpr quint32 deleteKey = 51; // Backspace, the Mac's Delete
inline constexpr quint32 escape = 53;
inline constexpr quint32 keypadEnter = 76;
inline constexpr quint32 f5 = 96;
inline constexpr quint32 f6 = 97;
inline constexpr quint32 f7 = 98;
inline constexpr quint32 f3 = 99;
inline constexpr quint32 f8 = 100;
inline constexpr quint32 f9 = 101;
inline constexpr quint32 f11 = 103;
inline constexpr quint32 f13 = 105;
inline constexpr quint32 f14 = 107;
inline constexpr quint32 f10 = 109;
inline constexpr quint32 f12 = 111;
inline constexpr quint32 f15 = 113;
inline constexpr quint32 home = 115;
inline constexpr quint32 pageUp = 116;
inline constexpr quint32 forwardDelete = 117;
inline constexpr quint32 f4 = 118;
inline constexpr quint32 end = 119;
inline constexpr quint32 f2 = 120;
inline constexpr quint32 pageDown = 121;
inline constexpr quint32 f1 = 122;
inline constexpr quint32 left = 123;
inline constexpr quint32 right = 124;
inline constexpr quint32 down = 125;
inline constexpr quint32 up = 126;

} // namespace KeyCode

namespace ModifierMask {

inline constexpr quint32 command = 256;
inline constexpr quint32 shift = 512;
inline constexpr quint32 option = 2048;
inline constexpr quint32 control = 4096;

} // namespace ModifierMask
