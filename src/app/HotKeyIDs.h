#pragma once

#include <QtGlobal>

// The numbers the application's system-wide hot keys are registered under (HotKeys), all chosen
// here so that no two users share one: a module's descriptor takes its first number from here,
// the switcher its own. A number only lives as long as the process; shortcuts are stored by
// their text ids.
namespace HotKeyID {

inline constexpr quint32 taskManager = 20;
inline constexpr quint32 filesOpen = 40;

// The switcher: its two shortcuts, their Shift variants, and ⌘⇥ when it takes that over.
inline constexpr quint32 altTabAll = 50;
inline constexpr quint32 altTabApp = 51;
inline constexpr quint32 altTabAllReverse = 52;
inline constexpr quint32 altTabAppReverse = 53;
inline constexpr quint32 commandTab = 54;
inline constexpr quint32 shiftCommandTab = 55;

// One per snap action, in the actions' order from here on.
inline constexpr quint32 firstSnap = 100;

} // namespace HotKeyID
