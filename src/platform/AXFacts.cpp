#include "platform/AXFacts.h"

#include <QPointF>
#include <QSizeF>

namespace AXFacts {

AXError read(const AXApplicationFacts &facts, const QString &attribute, QVariant *value)
{
    if (attribute == AXAttribute::role) {
        *value = AXRole::application;
    } else if (attribute == AXAttribute::title) {
        *value = facts.title;
    } else if (attribute == AXAttribute::windows) {
        QVariantList windows;
        windows.reserve(facts.windows.size());
        for (const AXElement &window : facts.windows)
            windows.append(QVariant::fromValue(window));
        *value = windows;
    } else if (attribute == AXAttribute::focusedWindow
               || (attribute == AXAttribute::mainWindow && facts.answersMainWindow)) {
        if (!facts.focusedWindow)
            return AXError::NoValue;
        *value = QVariant::fromValue(*facts.focusedWindow);
    } else if (attribute == AXAttribute::frontmost) {
        *value = facts.frontmost;
    } else if (attribute == AXAttribute::hidden) {
        *value = facts.hidden;
    } else {
        return AXError::AttributeUnsupported;
    }
    return AXError::Success;
}

AXError read(const AXWindowFacts &facts, const QString &attribute, QVariant *value)
{
    if (attribute == AXAttribute::role) {
        *value = AXRole::window;
    } else if (attribute == AXAttribute::subrole) {
        *value = facts.subrole;
    } else if (attribute == AXAttribute::title) {
        *value = facts.title;
    } else if (attribute == AXAttribute::minimized) {
        *value = facts.minimized;
    } else if (attribute == AXAttribute::main) {
        *value = facts.main;
    } else if (attribute == AXAttribute::focused && facts.focused) {
        *value = *facts.focused;
    } else if (attribute == AXAttribute::position) {
        *value = facts.frame.topLeft();
    } else if (attribute == AXAttribute::size) {
        *value = facts.frame.size();
    } else if (attribute == AXAttribute::closeButton) {
        if (!facts.closeButton)
            return AXError::NoValue;
        *value = QVariant::fromValue(*facts.closeButton);
    } else {
        return AXError::AttributeUnsupported;
    }
    return AXError::Success;
}

AXError readCloseButton(const QString &attribute, QVariant *value)
{
    if (attribute == AXAttribute::role)
        *value = AXRole::button;
    else if (attribute == AXAttribute::subrole)
        *value = AXRole::closeButton;
    else
        return AXError::AttributeUnsupported;
    return AXError::Success;
}

AXError decodeApplicationWrite(const QString &attribute, const QVariant &value, ApplicationWrite *write)
{
    const bool isBool = value.typeId() == QMetaType::Bool;
    if (!isBool)
        return AXError::IllegalArgument;
    if (attribute == AXAttribute::frontmost)
        *write = {ApplicationWrite::What::frontmost, value.toBool()};
    else if (attribute == AXAttribute::hidden)
        *write = {ApplicationWrite::What::hidden, value.toBool()};
    else
        return AXError::AttributeUnsupported;
    return AXError::Success;
}

} // namespace AXFacts
