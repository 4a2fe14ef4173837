#pragma once

#include <QString>
#include <QStringList>

// Opening a System Settings page by its URL ("x-apple.systempreferences:..."). This machine has
// no such application, so the request is recorded (tests and the log read it) and nothing opens.
namespace SystemSettings {

// Whether a settings application is there to show the pages; false on this machine, so pages hide
// the buttons that would open one. Tests that follow a button's link say it is there.
bool available();
void setAvailable(bool available);

// False when the URL is refused (tests refuse some with setRefused()).
bool open(const QString &url);
QStringList openedURLs();
void setRefused(const QStringList &urls);
void reset(); // also back to unavailable

} // namespace SystemSettings
