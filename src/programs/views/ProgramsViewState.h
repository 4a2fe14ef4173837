#pragma once

#include "programs/ProgramInfo.h"
#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsTab.h"

#include <QSet>
#include <QString>
#include <optional>

// The programs page's view state: the page owns it and starts it afresh each time it is put on
// screen; the tabs read and write it.
struct ProgramsViewState
{
    ProgramsTab tab = ProgramsTab::apps;
    QString query;
    std::optional<ProgramSource> sourceFilter;
    std::optional<QString> selection; // an application's path
    std::optional<QString> formulaSelection;
    QList<ProgramsPageModel::SortKey> sortOrder{{ProgramsPageModel::AppColumn::name, true}};
    bool formulaAscending = true;
    QSet<QString> orphanSelection;
    QSet<QString> orphanExpanded;
    bool autoOpened = false;
};
