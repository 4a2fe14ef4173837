#pragma once

#include "platform/KeyCodes.h"

#include <QtGlobal>

#include <utility>

struct AltTabKeyEvent
{
    enum class Kind { flagsChanged, keyDown, keyUp };
    Kind kind = Kind::keyUp;
    quint32 code = 0;
    quint32 modifiers = 0;

    static AltTabKeyEvent flagsChanged(quint32 modifiers) { return {Kind::flagsChanged, 0, modifiers}; }
    static AltTabKeyEvent keyDown(quint32 code, quint32 modifiers) { return {Kind::keyDown, code, modifiers}; }
    static AltTabKeyEvent keyUp(quint32 code) { return {Kind::keyUp, code, 0}; }

    friend bool operator==(const AltTabKeyEvent &, const AltTabKeyEvent &) = default;
};

enum class AltTabDirection { left, right, up, down };

struct AltTabCommand
{
    enum class Kind { move, none, next, previous, commit, cancel, quitApp, closeWindow };
    Kind kind = Kind::none;
    AltTabDirection direction = AltTabDirection::left; // meaningful for `move` only

    static AltTabCommand move(AltTabDirection d) { return {Kind::move, d}; }
    static AltTabCommand of(Kind kind) { return {kind, AltTabDirection::left}; }

    friend bool operator==(const AltTabCommand &a, const AltTabCommand &b)
    {
        return a.kind == b.kind && (a.kind != Kind::move || a.direction == b.direction);
    }
};

// The keys of one opening of the switcher: what each key event asks of the session and whether
// the event is kept from the focused application.
struct AltTabKeyMachine
{
    quint32 hold = 0;    // Command, Option and Control of the shortcut; never Shift
    quint32 trigger = 0; // key code that opened the panel
    bool isOpen = true;

    AltTabKeyMachine(quint32 keyCode, quint32 modifiers);
    template <typename ShortcutLike>
    explicit AltTabKeyMachine(const ShortcutLike &shortcut)
        : AltTabKeyMachine(shortcut.keyCode, shortcut.modifiers)
    {
    }

    // The command and whether the event is swallowed.
    std::pair<AltTabCommand, bool> handle(const AltTabKeyEvent &event);
    bool holdReleased(quint32 modifiers) const;
    void close() { isOpen = false; }

    friend bool operator==(const AltTabKeyMachine &, const AltTabKeyMachine &) = default;
};
