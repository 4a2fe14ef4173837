#pragma once

#include "platform/KnownWindowManager.h"

// Fluxbox: its keys from the keys file its init names. It does nothing of its own at a screen edge.
class FluxboxWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("Fluxbox"); }
    QStringList names() const override { return {QStringLiteral("fluxbox")}; }
    QList<Key> keys(const Places &places) const override;

    // The keys file fluxbox loads: init's session.keyFile, else ~/.fluxbox/keys, else the one it
    // ships; empty when none exists.
    static QString keysFile(const Places &places);
    // The keys of the lines of its keys file in its default key mode (of a chain, only the first
    // key is grabbed).
    static QList<Key> boundKeys(const QByteArray &keys);
};
