#pragma once

#include "platform/KnownWindowManager.h"

// Xfwm4: its tiling of a window dragged to a screen edge, from its xfconf channel file.
class XfwmWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("Xfwm4"); }
    QStringList names() const override { return {QStringLiteral("xfwm")}; }
    // On unless the channel turns it off (its own default).
    std::optional<EdgeTiling> edgeTiling(const Places &places) const override;

    // tile_on_move as the channel's file holds it; nullopt when not set there.
    static std::optional<bool> tileOnMove(const QByteArray &channelXml);
};
