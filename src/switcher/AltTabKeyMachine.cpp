#include "switcher/AltTabKeyMachine.h"

AltTabKeyMachine::AltTabKeyMachine(quint32 keyCode, quint32 modifiers)
    : hold(modifiers & (ModifierMask::command | ModifierMask::option | ModifierMask::control))
    , trigger(keyCode)
{
}

bool AltTabKeyMachine::holdReleased(quint32 modifiers) const
{
    return hold != 0 && (modifiers & hold) == 0;
}

std::pair<AltTabCommand, bool> AltTabKeyMachine::handle(const AltTabKeyEvent &event)
{
    using Kind = AltTabCommand::Kind;
    if (!isOpen)
        return {AltTabCommand(), false};
    switch (event.kind) {
    case AltTabKeyEvent::Kind::flagsChanged:
        if (holdReleased(event.modifiers)) {
            isOpen = false;
            return {AltTabCommand::of(Kind::commit), false};
        }
        return {AltTabCommand(), false};
    case AltTabKeyEvent::Kind::keyUp:
        return {AltTabCommand(), false};
    case AltTabKeyEvent::Kind::keyDown:
        break;
    }
    // The trigger steps even when it is one of the keys below.
    if (event.code == trigger || event.code == KeyCode::tab)
        return {AltTabCommand::of(event.modifiers & ModifierMask::shift ? Kind::previous : Kind::next), true};
    switch (event.code) {
    case KeyCode::escape:
        isOpen = false;
        return {AltTabCommand::of(Kind::cancel), true};
    case KeyCode::returnKey:
    case KeyCode::space:
    case KeyCode::keypadEnter:
        isOpen = false;
        return {AltTabCommand::of(Kind::commit), true};
    case KeyCode::left:
        return {AltTabCommand::move(AltTabDirection::left), true};
    case KeyCode::right:
        return {AltTabCommand::move(AltTabDirection::right), true};
    case KeyCode::down:
        return {AltTabCommand::move(AltTabDirection::down), true};
    case KeyCode::up:
        return {AltTabCommand::move(AltTabDirection::up), true};
    case KeyCode::q:
        return {AltTabCommand::of(Kind::quitApp), true};
    case KeyCode::w:
        return {AltTabCommand::of(Kind::closeWindow), true};
    default:
        return {AltTabCommand(), true};
    }
}
