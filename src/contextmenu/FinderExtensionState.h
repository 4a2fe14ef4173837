#pragma once

#include "contextmenu/FileManagerActions.h"

#include <QString>

// The extension's registration, over the file managers shown on the status card: those found
// on this desktop and any other that still holds our actions.
enum class FinderExtensionState
{
    unknown,       // no query has finished yet
    notRegistered, // none of them holds our actions (or none was found)
    stale,         // some hold them, but not all, or some were written from an older document
    enabled,       // every one holds the actions of the current document
};

QString toString(FinderExtensionState state);

// One file manager of this desktop and whether the menu is installed in it.
struct FileManagerStatus
{
    FileManagerInfo info;
    ActionsState state = ActionsState::notRegistered;
    // Titles of our actions the user switched off in that file manager.
    QStringList switchedOff = {};
    // Titles of our actions the user took out in its own editor, which has no switch for them.
    QStringList removed = {};
};
