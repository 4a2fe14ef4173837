#pragma once

#include "app/ModuleDescriptor.h"
#include "shell/ModuleList.h"

#include <QStringList>

// What the descriptors say of the catalogue, so that a new module changes no count in the tests:
// how many are ready, how many of those are on when nothing is stored, and the ids of the ones
// still to come, in catalogue order.
struct ModuleCounts
{
    qsizetype ready = 0;
    qsizetype onByDefault = 0;
    QStringList soon;
};

inline ModuleCounts moduleCounts()
{
    ModuleCounts counts;
    for (const ModuleDescriptor &m : ModuleList::all()) {
        if (!m.ready) {
            counts.soon << m.id;
            continue;
        }
        ++counts.ready;
        if (m.defaultOn)
            ++counts.onByDefault;
    }
    return counts;
}
