#pragma once

#include "platform/KnownWindowManager.h"

#include <QChar>
#include <QString>
#include <optional>

// How the window managers' files name keys: by their X keysym ("Tab", "Left", "F4", "a"), with
// modifiers of each one's own spelling. Ours are physical keys named by their U.S. letters.
namespace WindowManagerKeyNames {

// A modifier as one window manager spells it, any case, and our mask for it.
struct Modifier
{
    const char *name;
    quint32 mask;
};

// Our key code of a keysym name as the files write it; `anyCase` also takes "esc" for "Esc".
std::optional<quint32> keyCode(const QString &name, bool anyCase = false);
// The mask of a modifier of `names`; nullopt when it is none of them.
std::optional<quint32> modifier(const QString &name, const Modifier *names, qsizetype count);
template <qsizetype N> std::optional<quint32> modifier(const QString &name, const Modifier (&names)[N])
{
    return modifier(name, names, N);
}

// "Mod-Mod-Key" with `separator` between the parts, in one window manager's modifier names;
// nullopt for a key or modifier we have no counterpart of.
std::optional<KnownWindowManager::Key> key(const QString &text, QChar separator, const Modifier *names,
                                           qsizetype count, bool anyCase);
template <qsizetype N>
std::optional<KnownWindowManager::Key> key(const QString &text, QChar separator, const Modifier (&names)[N],
                                           bool anyCase)
{
    return key(text, separator, names, N, anyCase);
}

} // namespace WindowManagerKeyNames
