#pragma once

#include <QString>
#include <QStringList>

// Opening a System Settings page by its URL ("x-apple.systempreferences:..."). This machine has
// no such application, so the request is recorded (tests and the log read it) and nothing opens.
namespace SystemSettings {

void open(const QString &url);
QStringList openedURLs();
void reset();

} // namespace SystemSettings
