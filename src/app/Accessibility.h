#pragma once

#include <QString>

// Whether the process is trusted for the Accessibility interface, read afresh at each use.
namespace Accessibility {

inline const QString settingsURL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

bool isTrusted();
// Shows the system prompt that asks for the permission; the answer is read later.
void prompt();
// Opens the Accessibility pane of System Settings.
void openSettings();

} // namespace Accessibility
