#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <limits>
#include <optional>

// Which windows one opening of the switcher offers.
enum class AltTabMode { allWindows, sameApp };
QString toString(AltTabMode mode);
std::optional<AltTabMode> altTabModeFromString(const QString &text);

enum class AltTabScreenScope { all, mouseScreen };
QString toString(AltTabScreenScope scope);
std::optional<AltTabScreenScope> altTabScreenScopeFromString(const QString &text);
QString title(AltTabScreenScope scope);
QList<AltTabScreenScope> allAltTabScreenScopes();

enum class AltTabPreviewSize { small, medium, large };
QString toString(AltTabPreviewSize size);
std::optional<AltTabPreviewSize> altTabPreviewSizeFromString(const QString &text);
QString title(AltTabPreviewSize size);
QList<AltTabPreviewSize> allAltTabPreviewSizes();

// One window the switcher can offer. Its identity is the window server's number, or a made-up
// number with bit 31 set for a window that has none.
struct AltTabWindow
{
    quint32 id = 0;
    qint32 pid = 0;
    std::optional<QString> bundleID;
    QString appName;
    QString title;
    bool isMinimized = false;
    bool isAppHidden = false;
    bool isOtherSpace = false;
    QRectF frame;                   // window-server coordinates
    std::optional<qint64> display;  // index into the system's screen list
    qint64 zIndex = std::numeric_limits<qint64>::max(); // smaller is nearer the front

    QString displayTitle() const;
    bool isDimmed() const { return isMinimized || isAppHidden || isOtherSpace; }
    std::optional<QString> badge() const;

    friend bool operator==(const AltTabWindow &a, const AltTabWindow &b);
};
