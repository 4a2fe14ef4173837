#pragma once

#include <QString>
#include <optional>

// Starting the application for a command while no copy of it takes commands, as the system starts
// an application to hand it a URL: the application whose bundle holds this extension, through the
// launcher an install put beside it (as its menu entry starts it), else the bundle's executable.
namespace ApplicationStart {

// How long a start may take before the command is given up.
inline constexpr double readyTimeout = 30.0;

// The program that starts the application whose bundle holds the extension bundle `extension`
// (…/X.app/Contents/PlugIns/Y.appex); nullopt outside one.
std::optional<QString> program(const QString &extension);

// Starts `program` in `folder`, in a session of its own and without our output, unless a copy
// already takes commands, and waits until one does: nullopt then, else what went wrong, in words
// for the user. One start at a time: a command chosen meanwhile waits for the copy the first one
// started instead of starting another.
std::optional<QString> startAndWait(const QString &program, const QString &folder,
                                    double timeout = readyTimeout);

} // namespace ApplicationStart
