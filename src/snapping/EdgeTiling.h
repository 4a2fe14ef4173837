#pragma once

#include "app/WindowManagerKeys.h"
#include "shared/ConflictingPrograms.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// Whether the system's own tiling of windows dragged to a screen edge is on, which competes with
// our drag to edge.
namespace MacTiling {

inline const QString domain = QStringLiteral("com.apple.WindowManager");
inline const QString key = QStringLiteral("EnableTilingByEdgeDrag");

// Read afresh from the window manager's preferences and the system version.
bool isOn();
// Before version 15 there is no such tiling; unset means on; otherwise the value read leniently.
bool isOn(const std::optional<QVariant> &value, int osMajor);

} // namespace MacTiling

// On this desktop the competitor of our drag to edge is the window manager itself: what it does
// when a window is held at a screen edge, where its settings can be read. Nothing is reported
// for a window manager whose behaviour cannot be read, nor for one that does nothing there.
namespace SystemTiling {

struct Competitor
{
    QString windowManager; // as the user knows it: "Openbox", "Xfwm4", "KWin", "GNOME", "IceWM"
    QString title;         // what it does, in a line
    QString explanation;   // what happens to a dragged window and where to switch it off
    // Where the setting is changed, when this machine has it: the window manager's settings
    // program (found installed), else its configuration file; both empty when neither is here.
    QStringList settingsProgram;
    QString settingsFile;
};

// Where the settings are read: the running window manager's name, desktops and openbox file, the
// configuration homes, and a reader of GNOME's setting (nullopt: not readable).
struct Sources
{
    WindowManagerKeys::Sources files; // its name, openbox's file and the configuration folders
    int desktops = 0;
    std::function<std::optional<bool>()> mutterEdgeTiling;
};

// Read afresh from the running window manager and its files.
std::optional<Competitor> competitor();
std::optional<Competitor> competitor(const Sources &sources);
// Tests put their own answer in place of the display's; nullptr restores.
void setForTests(std::function<std::optional<Competitor>()> answer);

// The settings as their files hold them; nullopt when not set there (or the file is no XML).
std::optional<int> openboxEdgeWarpTime(const QByteArray &rcXml);
std::optional<bool> xfwmTileOnMove(const QByteArray &channelXml);
std::optional<bool> kwinElectricBorderMaximize(const QByteArray &kwinrc);
std::optional<bool> icewmEdgeSwitch(const QByteArray &preferences);

} // namespace SystemTiling

// Other window tilers whose running the snapping page reports.
namespace SnapConflicts {
const QList<ConflictingProgram> &knownApps();
} // namespace SnapConflicts
