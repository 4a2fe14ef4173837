#pragma once

#include "app/Shortcut.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// The snapping actions, in declaration order; the raw value is the case name. Everything else an
// action has (name, title, group, default shortcut, rectangles) is its row in SnapAction.cpp,
// which the build checks against this order.
enum class SnapAction
{
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    firstThird,
    centerThird,
    lastThird,
    firstTwoThirds,
    lastTwoThirds,
    maximize,
    center,
    centerReasonable,
    restore,
    nextDisplay,
    previousDisplay,
    displayLeft,
    displayRight,
    displayUp,
    displayDown,
};

namespace SnapActions {

// The groups the snapping page lists; the raw value is the group's heading.
enum class Group
{
    halves,
    quarters,
    thirds,
    sizing,
    displays,
};

const QList<SnapAction> &allCases();
QString rawValue(SnapAction action);
std::optional<SnapAction> fromRawValue(const QString &raw);
// The Turkish title, e.g. "Sol yarı".
QString title(SnapAction action);
Group group(SnapAction action);
// Index in allCases().
int index(SnapAction action);
// "snap." followed by the raw value.
QString shortcutID(SnapAction action);
// The action's built-in shortcut, e.g. ⌃⌥← for the left half.
Shortcut defaultShortcut(SnapAction action);
// The repeat-press steps as unit rectangles (see SnapLayout); empty for "restore" and the
// display actions.
const QList<QRectF> &unitRects(SnapAction action);
// Every action's shortcut for the shortcut table, in the actions' order, labelled
// "Yaslama: " and the title.
QList<ModuleShortcut> moduleShortcuts();

const QList<Group> &allGroups();
QString rawValue(Group group);
std::optional<Group> groupFromRawValue(const QString &raw);

} // namespace SnapActions
