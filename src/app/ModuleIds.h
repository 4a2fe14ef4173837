#pragma once

#include <QString>

// The module ids: the keys of the stored switches, the pages and the shortcut ids ("snap.leftHalf"
// belongs to "snap"). Stored by users, so a text here never changes.
namespace ModuleIds {

inline const QString taskManager = QStringLiteral("taskmgr");
inline const QString files = QStringLiteral("files");
inline const QString taskbar = QStringLiteral("taskbar");
inline const QString altTab = QStringLiteral("alttab");
inline const QString snap = QStringLiteral("snap");
inline const QString mouse = QStringLiteral("mouse");
inline const QString mixer = QStringLiteral("mixer");
inline const QString winKeys = QStringLiteral("keys");
inline const QString redQuit = QStringLiteral("redquit");
inline const QString contextMenu = QStringLiteral("contextmenu");
inline const QString programs = QStringLiteral("programs");
inline const QString permissions = QStringLiteral("permissions");
inline const QString doctor = QStringLiteral("doctor");
inline const QString envVars = QStringLiteral("envvars");

// The main window's first page, which is no module.
inline const QString overview = QStringLiteral("overview");

} // namespace ModuleIds
