#pragma once

#include "platform/KnownWindowManager.h"

// Openbox: its keys and its edge warp, from the rc.xml it loads.
class OpenboxWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("Openbox"); }
    QStringList names() const override { return {QStringLiteral("openbox")}; }
    QList<Key> keys(const Places &places) const override;
    // Its screen edge warp throws a window held at an edge to the next desktop.
    std::optional<EdgeTiling> edgeTiling(const Places &places) const override;

    // The rc.xml openbox loads: the one it published, else the first of its own search (the user's
    // folder, then each system folder); empty when none exists.
    static QString configFile(const Places &places);
    // Openbox's key as rc.xml writes it ("A-Tab", "W-S-Left"); nullopt for a key or modifier we
    // have no counterpart of.
    static std::optional<Key> key(const QString &text);
    // The first key of every top-level <keybind> of rc.xml (of a chain, only the first is grabbed).
    static QList<Key> boundKeys(const QByteArray &rcXml);
    // <screenEdgeWarpTime> as the file holds it; nullopt when not set there (or the file is no XML).
    static std::optional<int> edgeWarpTime(const QByteArray &rcXml);
};
