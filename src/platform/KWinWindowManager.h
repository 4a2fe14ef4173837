#pragma once

#include "platform/KnownWindowManager.h"

// KWin: its maximizing and tiling of a window dragged to a screen edge, from kwinrc.
class KWinWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("KWin"); }
    QStringList names() const override { return {QStringLiteral("kwin")}; }
    // On unless kwinrc turns it off (its own default).
    std::optional<EdgeTiling> edgeTiling(const Places &places) const override;

    // [Windows] ElectricBorderMaximize as kwinrc holds it; nullopt when not set there.
    static std::optional<bool> electricBorderMaximize(const QByteArray &kwinrc);
};
