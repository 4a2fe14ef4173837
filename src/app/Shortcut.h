#pragma once

#include "platform/KeyCodes.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct KeyDownEvent;

// A global shortcut: a macOS virtual key code and a Carbon modifier mask, the form in which
// hot keys are registered.
struct Shortcut
{
    quint32 keyCode = 0;
    quint32 modifiers = 0;

    static constexpr quint32 commandMask = ModifierMask::command;
    static constexpr quint32 shiftMask = ModifierMask::shift;
    static constexpr quint32 optionMask = ModifierMask::option;
    static constexpr quint32 controlMask = ModifierMask::control;

    constexpr Shortcut() = default;
    constexpr Shortcut(quint32 code, quint32 mask) : keyCode(code), modifiers(mask) {}
    // From a key event: Command, Shift, Option and Control count; Caps Lock, Function and the
    // keypad flag do not.
    static Shortcut fromEvent(const KeyDownEvent &event);
    static Shortcut fromEvent(quint32 keyCode, quint64 modifierFlags);

    // Control, Option or Command held, or a function key F1 to F15 alone (Shift never suffices).
    bool isRecordable() const;

    // One key cap per text: "Ctrl", "Alt", "Shift", "Super" for the modifiers present, in that
    // order, then the key's name.
    QStringList displayText(const std::function<QString(quint32)> &keyName) const;
    // With the key named as the current keyboard layout prints it.
    QStringList displayText() const;
    // The caps in one line, as a PC user writes a shortcut: "Ctrl+Alt+←".
    QString displayString() const;

    // Coded form {"keyCode": n, "modifiers": n}; both keys are required when decoding.
    QJsonObject toJson() const;
    static std::optional<Shortcut> fromJson(const QJsonObject &object);

    friend constexpr bool operator==(const Shortcut &, const Shortcut &) = default;
};

inline size_t qHash(const Shortcut &shortcut, size_t seed = 0) noexcept
{
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers);
}

// A built-in shortcut a module brings to the shortcut table: its id (module, dot, name), its default
// and the label lists and clash texts show.
struct ModuleShortcut
{
    QString id;
    Shortcut shortcut;
    QString label;
};
