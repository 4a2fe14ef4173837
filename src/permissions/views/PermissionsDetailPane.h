#pragma once

#include "permissions/TCCGrouping.h"

#include <QScrollArea>

class PermissionsContent;
class QVBoxLayout;

// The right pane: the selected application with its permissions, or the selected service with
// the applications that have a record of it.
class PermissionsDetailPane : public QScrollArea
{
    Q_OBJECT

public:
    explicit PermissionsDetailPane(PermissionsContent &page, QWidget *parent = nullptr);

    void refresh();
    // The placeholder text shown now; empty when details are shown.
    QString placeholder() const { return m_placeholder; }
    // The application or service shown; empty with a placeholder.
    QString shownID() const { return m_shownID; }

private:
    QWidget *appDetail(const TCCAppGroup &group);
    QWidget *serviceDetail(const TCCServiceInfo &info, const QList<TCCEntry> &rows);
    QWidget *rowsPanel(const QList<TCCEntry> &rows, bool showsApp);
    QWidget *placeholderWidget(const QString &text);

    PermissionsContent &m_page;
    QString m_placeholder;
    QString m_shownID;
};
