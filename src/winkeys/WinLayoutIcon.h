#pragma once

#include "winkeys/WinLayoutID.h"

#include <QImage>
#include <QString>

// A layout's icon as a desktop's layout indicator shows it: the group's short name ("TRQ", "US")
// in a rounded square.
namespace WinLayoutIcon {

// Drawn at `pixels` × `pixels` (16 points scaled); needs a QGuiApplication (text is drawn).
QImage render(int pixels, const QString &label);
// The short name of our layouts' groups.
QString groupShortName(WinLayoutID id);

} // namespace WinLayoutIcon
