#pragma once

#include "app/Shortcut.h"

#include <QList>
#include <QString>
#include <optional>

// The 23 snapping actions, in declaration order; the raw value is the case name.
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
// Every action's shortcut for the shortcut table, in the actions' order, labelled
// "Yaslama: " and the title.
QList<ModuleShortcut> moduleShortcuts();

const QList<Group> &allGroups();
QString rawValue(Group group);
std::optional<Group> groupFromRawValue(const QString &raw);

} // namespace SnapActions
