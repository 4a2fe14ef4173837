#pragma once

#include "programs/LeftoverItem.h"

#include <QList>

// The leftovers of one application identifier that no installed application owns.
struct OrphanGroup
{
    QString id; // letter case of the first entry found
    QList<LeftoverItem> items;
    bool certain = false;
    QString reason;

    bool operator==(const OrphanGroup &) const = default;
};
