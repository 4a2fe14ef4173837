#include "switcher/AltTabWindow.h"

QString toString(AltTabMode mode)
{
    return mode == AltTabMode::sameApp ? QStringLiteral("sameApp") : QStringLiteral("allWindows");
}

std::optional<AltTabMode> altTabModeFromString(const QString &text)
{
    if (text == QLatin1String("allWindows"))
        return AltTabMode::allWindows;
    if (text == QLatin1String("sameApp"))
        return AltTabMode::sameApp;
    return std::nullopt;
}

QString toString(AltTabScreenScope scope)
{
    return scope == AltTabScreenScope::mouseScreen ? QStringLiteral("mouseScreen") : QStringLiteral("all");
}

std::optional<AltTabScreenScope> altTabScreenScopeFromString(const QString &text)
{
    if (text == QLatin1String("all"))
        return AltTabScreenScope::all;
    if (text == QLatin1String("mouseScreen"))
        return AltTabScreenScope::mouseScreen;
    return std::nullopt;
}

QString title(AltTabScreenScope scope)
{
    return scope == AltTabScreenScope::mouseScreen ? QStringLiteral("Yalnız imlecin ekranı")
                                                   : QStringLiteral("Tüm ekranlar");
}

QList<AltTabScreenScope> allAltTabScreenScopes()
{
    return {AltTabScreenScope::all, AltTabScreenScope::mouseScreen};
}

QString toString(AltTabPreviewSize size)
{
    switch (size) {
    case AltTabPreviewSize::small:
        return QStringLiteral("small");
    case AltTabPreviewSize::medium:
        return QStringLiteral("medium");
    case AltTabPreviewSize::large:
        return QStringLiteral("large");
    }
    return QStringLiteral("medium");
}

std::optional<AltTabPreviewSize> altTabPreviewSizeFromString(const QString &text)
{
    for (AltTabPreviewSize size : allAltTabPreviewSizes()) {
        if (toString(size) == text)
            return size;
    }
    return std::nullopt;
}

QString title(AltTabPreviewSize size)
{
    switch (size) {
    case AltTabPreviewSize::small:
        return QStringLiteral("Küçük");
    case AltTabPreviewSize::medium:
        return QStringLiteral("Orta");
    case AltTabPreviewSize::large:
        return QStringLiteral("Büyük");
    }
    return QStringLiteral("Orta");
}

QList<AltTabPreviewSize> allAltTabPreviewSizes()
{
    return {AltTabPreviewSize::small, AltTabPreviewSize::medium, AltTabPreviewSize::large};
}

QString AltTabWindow::displayTitle() const
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? appName : trimmed;
}

std::optional<QString> AltTabWindow::badge() const
{
    if (isMinimized)
        return QStringLiteral("Küçültülmüş");
    if (isAppHidden)
        return QStringLiteral("Gizli");
    if (isOtherSpace)
        return QStringLiteral("Başka masaüstü");
    return std::nullopt;
}

bool operator==(const AltTabWindow &a, const AltTabWindow &b)
{
    return a.id == b.id && a.pid == b.pid && a.bundleID == b.bundleID && a.appName == b.appName && a.title == b.title
           && a.isMinimized == b.isMinimized && a.isAppHidden == b.isAppHidden && a.isOtherSpace == b.isOtherSpace
           && a.frame == b.frame && a.display == b.display && a.zIndex == b.zIndex;
}
