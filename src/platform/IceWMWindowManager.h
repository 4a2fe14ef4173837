#pragma once

#include "platform/KnownWindowManager.h"

// IceWM: its keys from its preferences and keys files, and its switch to the next workspace at a
// screen edge.
class IceWMWindowManager final : public KnownWindowManager
{
public:
    QString title() const override { return QStringLiteral("IceWM"); }
    QStringList names() const override { return {QStringLiteral("icewm")}; }
    // Without a preferences file in any folder it keeps its built-in keys; one that cannot be
    // read tells nothing.
    QList<Key> keys(const Places &places) const override;
    std::optional<EdgeTiling> edgeTiling(const Places &places) const override;

    // IceWM's file of that name ("preferences", "keys") from the folder it reads it from: its
    // private folder, else the system's; empty when none has it.
    static QString file(const Places &places, const QString &name);
    // IceWM's key as its files write it ("Alt+Ctrl+Left", "Ctrl+Esc").
    static std::optional<Key> key(const QString &text);
    // The keys IceWM grabs on the root: the KeySys* options of its preferences (its built-in ones
    // where the file does not set them; the switching keys only with QuickSwitch on) and the
    // `key` lines of its keys file.
    static QList<Key> boundKeys(const QByteArray &preferences, const QByteArray &keys);
    // EdgeSwitch as the preferences hold it; nullopt when not set there.
    static std::optional<bool> edgeSwitch(const QByteArray &preferences);
};
