#include "switcher/AltTabKeyMachine.h"

AltTabKeyMachine::AltTabKeyMachine(quint32 keyCode, quint32 modifiers)
    : hold(modifiers & (AltTabModifier::command | AltTabModifier::option | AltTabModifier::control))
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
    if (event.code == trigger || event.code == AltTabKey::tab)
        return {AltTabCommand::of(event.modifiers & AltTabModifier::shift ? Kind::previous : Kind::next), true};
    switch (event.code) {
    case AltTabKey::escape:
        isOpen = false;
        return {AltTabCommand::of(Kind::cancel), true};
    case AltTabKey::returnKey:
    case AltTabKey::space:
    case AltTabKey::keypadEnter:
        isOpen = false;
        return {AltTabCommand::of(Kind::commit), true};
    case AltTabKey::left:
        return {AltTabCommand::move(AltTabDirection::left), true};
    case AltTabKey::right:
        return {AltTabCommand::move(AltTabDirection::right), true};
    case AltTabKey::down:
        return {AltTabCommand::move(AltTabDirection::down), true};
    case AltTabKey::up:
        return {AltTabCommand::move(AltTabDirection::up), true};
    case AltTabKey::q:
        return {AltTabCommand::of(Kind::quitApp), true};
    case AltTabKey::w:
        return {AltTabCommand::of(Kind::closeWindow), true};
    default:
        return {AltTabCommand(), true};
    }
}
