#pragma once

#include "switcher/AltTabWindow.h"

#include <QByteArray>
#include <QStringList>

// The user's switcher settings, stored as one compact JSON document under "altTabOptions".
struct AltTabOptions
{
    bool showMinimized = true;
    bool showHidden = true;
    bool allSpaces = true;
    AltTabScreenScope screenScope = AltTabScreenScope::all;
    AltTabPreviewSize previewSize = AltTabPreviewSize::medium;
    bool iconsOnly = false;
    bool takeOverCommandTab = false;
    QStringList excluded;

    // Lenient: a missing or null key takes its default; a document that is not an object, a value
    // of the wrong type or an unknown enumeration text gives nullopt (the caller uses defaults).
    static std::optional<AltTabOptions> fromJson(const QByteArray &json);
    // As above, with every failure answered by the defaults.
    static AltTabOptions decode(const QByteArray &json);
    QByteArray toJson() const;

    friend bool operator==(const AltTabOptions &a, const AltTabOptions &b) = default;
};
