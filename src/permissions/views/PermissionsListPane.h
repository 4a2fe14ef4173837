#pragma once

#include <QWidget>

class PermissionsContent;
class QLabel;
class QListWidget;

// The left pane: the applications or the services of the page, one row each, single selection
// bound to the page's selection of the current view.
class PermissionsListPane : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsListPane(PermissionsContent &page, QWidget *parent = nullptr);

    void refresh();
    // Highlights the page's selection without rebuilding the rows.
    void syncSelection();

    QListWidget *list() const { return m_list; }
    // The ids of the rows, in order.
    QStringList rowIds() const;
    // The id of the highlighted row; empty when none is.
    QString highlighted() const;
    QLabel *emptyText() const { return m_empty; }
    // Acts as a click on the row with that id.
    void choose(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *appRow(const QString &client, bool isBundle, int granted);
    QWidget *serviceRow(const QString &serviceID, bool showCount, int granted);

    PermissionsContent &m_page;
    QListWidget *m_list;
    QLabel *m_empty;
    bool m_filling = false;
};
