#pragma once

#include "switcher/AltTabOptions.h"

// Turns the full window list into the windows the panel offers, keeping their order.
namespace AltTabFilter {

QList<AltTabWindow> apply(const QList<AltTabWindow> &windows, const AltTabOptions &options, AltTabMode mode,
                          std::optional<qint32> frontPID, std::optional<qint64> mouseScreen,
                          std::optional<qint32> ownPID);

} // namespace AltTabFilter
