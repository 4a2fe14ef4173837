#pragma once

#include <QDateTime>
#include <QString>

// "şimdi" for the last ten seconds and for any moment in the future, else a short Turkish
// phrase such as "5 dk. önce".
QString relativeTimeText(const QDateTime &since);
QString relativeTimeText(const QDateTime &since, const QDateTime &now);
