#pragma once

#include "permissions/PermView.h"
#include "ui/WrappingBar.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class SearchField;

// The browser's toolbar: the grouping picker, the counts, and the Apple filter, search and
// refresh. Lays itself out on one row when it fits, else on two.
class PermissionsToolbar : public WrappingBar
{
    Q_OBJECT

public:
    explicit PermissionsToolbar(QWidget *parent = nullptr);

    void setState(PermView view, bool showApple, const QString &query, const QString &counts, bool loading);
    // The system filter only where the rows can name the system's own programs (the privacy
    // databases); the desktop's permission store keeps sandboxed applications alone.
    void setSystemFilterShown(bool shown);

    QPushButton *segment(PermView view) const;
    QLabel *countsLabel() const { return m_counts; }
    QCheckBox *appleBox() const { return m_apple; }
    SearchField *searchField() const { return m_search; }
    QPushButton *reloadButton() const { return m_reload; }

Q_SIGNALS:
    void viewChosen(PermView view);
    void appleToggled(bool on);
    void queryEdited(const QString &query);
    void reloadRequested();

private:
    QWidget *m_picker;
    QButtonGroup *m_segments;
    QLabel *m_counts;
    QWidget *m_filters;
    QCheckBox *m_apple;
    SearchField *m_search;
    QPushButton *m_reload;
};
