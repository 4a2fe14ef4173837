#pragma once

#include "platform/AXElement.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// What a desktop knows of an application or a window, and the element tree's answers made of it
// in one place: each desktop fills in the facts from its own state, these name them.

struct AXApplicationFacts
{
    QString title;
    QList<AXElement> windows;
    std::optional<AXElement> focusedWindow; // none: no value
    bool answersMainWindow = false;         // the main window is read as the focused one
    bool frontmost = false;
    bool hidden = false;
};

struct AXWindowFacts
{
    QString subrole;
    QString title;
    bool minimized = false;
    bool main = false;
    std::optional<bool> focused; // none where the desktop does not answer it
    QRectF frame;
    std::optional<AXElement> closeButton; // none: no value
};

namespace AXFacts {

AXError read(const AXApplicationFacts &facts, const QString &attribute, QVariant *value);
AXError read(const AXWindowFacts &facts, const QString &attribute, QVariant *value);
// A window's close button says only what it is.
AXError readCloseButton(const QString &attribute, QVariant *value);

// A request to an application element, decoded: it comes to the front, or hides or shows.
struct ApplicationWrite
{
    enum class What { frontmost, hidden } what;
    bool on = false;
};
// The request, or the error to answer for one the tree does not take.
AXError decodeApplicationWrite(const QString &attribute, const QVariant &value, ApplicationWrite *write);

} // namespace AXFacts
