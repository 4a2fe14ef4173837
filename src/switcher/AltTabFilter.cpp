#include "switcher/AltTabFilter.h"

namespace AltTabFilter {

QList<AltTabWindow> apply(const QList<AltTabWindow> &windows, const AltTabOptions &options, AltTabMode mode,
                          std::optional<qint32> frontPID, std::optional<qint64> mouseScreen,
                          std::optional<qint32> ownPID)
{
    QList<AltTabWindow> kept;
    for (const AltTabWindow &w : windows) {
        if (ownPID && w.pid == *ownPID)
            continue;
        if (w.bundleID && options.excluded.contains(*w.bundleID, Qt::CaseSensitive))
            continue;
        if (w.isMinimized && !options.showMinimized)
            continue;
        if (w.isAppHidden && !options.showHidden)
            continue;
        if (w.isOtherSpace && !options.allSpaces)
            continue;
        if (mode == AltTabMode::sameApp && frontPID && w.pid != *frontPID)
            continue;
        // Minimised and hidden windows have no screen of their own worth comparing.
        if (options.screenScope == AltTabScreenScope::mouseScreen && !w.isMinimized && !w.isAppHidden && w.display
            && mouseScreen && *w.display != *mouseScreen)
            continue;
        kept.append(w);
    }
    return kept;
}

} // namespace AltTabFilter
