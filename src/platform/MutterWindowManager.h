#pragma once

#include "platform/KnownWindowManager.h"

// GNOME's window manager: its edge tiling, a GSettings key.
class MutterWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("GNOME"); }
    QStringList names() const override { return {QStringLiteral("mutter"), QStringLiteral("gnome shell")}; }
    std::optional<EdgeTiling> edgeTiling(const Places &places) const override;
};
