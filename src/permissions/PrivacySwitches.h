#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// GNOME's desktop-wide switches for the camera, the microphone and the location: turned off, no
// grant of that kind in the permission store is honoured. Read where their schemas are installed;
// elsewhere there is no such switch and nothing is said.
namespace PrivacySwitches {

// The catalog services whose switch is off, in catalog order. Blocking (it may ask gsettings):
// call it off the main thread.
QStringList switchedOff();
// The line that says so in the service's place; none for a service without such a switch.
std::optional<QString> note(const QString &service);

} // namespace PrivacySwitches
