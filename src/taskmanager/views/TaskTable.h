#pragma once

#include <QString>

class QTableView;

// The table both task-manager tabs show: whole rows, one at a time, alternating backgrounds, no
// grid, 24-point rows in the 12-point font, a context menu of its own and headers that sort.
QTableView *makeTaskTable(const QString &objectName);
