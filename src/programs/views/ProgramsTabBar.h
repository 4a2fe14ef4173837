#pragma once

#include "programs/ProgramInfo.h"
#include "programs/ProgramsTab.h"
#include "ui/WrappingBar.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class SearchField;

// The tab picker with the tab's controls (source filter, search, rescan): on one row when they
// fit, else the controls on a second row at the trailing edge.
class ProgramsTabBar : public WrappingBar
{
    Q_OBJECT

public:
    explicit ProgramsTabBar(QWidget *parent = nullptr);

    void setState(ProgramsTab tab, std::optional<ProgramSource> source, const QString &query,
                  bool rescanEnabled);
    QPushButton *segment(ProgramsTab tab) const;
    QComboBox *sourceFilter() const { return m_source; }
    SearchField *searchField() const { return m_search; }
    QPushButton *rescanButton() const { return m_rescan; }

Q_SIGNALS:
    void tabChosen(ProgramsTab tab);
    void sourceChosen(std::optional<ProgramSource> source);
    void queryEdited(const QString &query);
    void rescanRequested();

private:
    QWidget *m_picker;
    QButtonGroup *m_segments;
    QWidget *m_controls;
    QComboBox *m_source;
    SearchField *m_search;
    QPushButton *m_rescan;
};
