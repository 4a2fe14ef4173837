#pragma once

#include <QString>
#include <QStringList>

// Opening a System Settings page by its URL ("x-apple.systempreferences:..."). This machine has
// no such application, so the request is recorded (tests and the log read it) and nothing opens.
namespace SystemSettings {

// False when the URL is refused (tests refuse some with setRefused()).
bool open(const QString &url);
QStringList openedURLs();
void setRefused(const QStringList &urls);
void reset();

} // namespace SystemSettings
