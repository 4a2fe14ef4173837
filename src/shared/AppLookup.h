#pragma once

#include "platform/Desktop.h"

#include <QImage>
#include <QList>
#include <QString>

// Other applications by bundle identifier, for settings pages: names, icons and the running
// applications a user can pick from.
QString appDisplayName(const QString &bundleID, const Desktop &desktop);
QImage appIcon(const QString &bundleID, const Desktop &desktop);
// Regular applications with a bundle identifier, other than this program, sorted by name.
QList<RunningApplication> regularRunningApps(const Desktop &desktop);

// The id a running application goes by, for an application chosen by its path: a desktop entry's
// file ID without ".desktop" (a loose entry by its file name), a bundle's identifier; empty when
// the path names neither.
QString applicationIDForPath(const QString &path);
// By name as the file manager orders names (case-insensitive, numbers by value); stable; an
// application without a name sorts as the empty text.
void sortRunningAppsByName(QList<RunningApplication> &apps);
// The file manager's comparison of two names: negative, zero or positive.
int localizedStandardCompare(const QString &a, const QString &b);
