#include "snapping/SnapConflicts.h"

namespace SnapConflicts {

const QList<ConflictingProgram> &knownApps()
{
    static const QList<ConflictingProgram> apps = {
        {QStringLiteral("Rectangle"), {QStringLiteral("com.knollsoft.Rectangle")}, {}},
        {QStringLiteral("Hookshot"), {QStringLiteral("com.knollsoft.Hookshot")}, {}},
        {QStringLiteral("Magnet"), {QStringLiteral("com.crowdcafe.windowmagnet")}, {}},
        {QStringLiteral("Tiles"), {QStringLiteral("com.sempliva.Tiles")}, {}},
        // The X11 tilers: a daemon bound to its own keys, a window of the tiler, Budgie's shuffler.
        {QStringLiteral("QuickTile"), {}, {QStringLiteral("quicktile")}},
        {QStringLiteral("X Tile"), {QStringLiteral("x-tile")}, {QStringLiteral("x-tile")}},
        {QStringLiteral("Window Shuffler"), {}, {QStringLiteral("windowshufflerdaemon")}},
    };
    return apps;
}

} // namespace SnapConflicts
