#pragma once

#include "switcher/AltTabWindow.h"

#include <QSet>

// Window numbers in order of recent use, most recent first. Memory only.
struct AltTabMRU
{
    QList<quint32> ids;
    qint64 limit = 300;

    void touch(quint32 id);
    void remove(quint32 id);
    void prune(const QSet<quint32> &keeping);
    // Known windows by recent use, then the others front to back, dimmed ones last.
    QList<AltTabWindow> order(const QList<AltTabWindow> &windows) const;
};
