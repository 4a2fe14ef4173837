#pragma once

#include <QString>

// The Finder extension's registration as the plug-in registry reports it.
enum class FinderExtensionState
{
    unknown,       // no query has finished yet
    notRegistered, // the registry lists no line with the extension's identifier
    disabled,      // the first such line does not start with "+"
    enabled,       // the first such line starts with "+"
};

QString toString(FinderExtensionState state);
