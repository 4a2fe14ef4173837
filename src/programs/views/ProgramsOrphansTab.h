#pragma once

#include "programs/views/ProgramsViewState.h"
#include "ui/Panel.h"

class Dialogs;
class KitLabel;
class ProgramsStore;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Workspace;

// One group of the orphans list: tick, chevron, id and categories, certainty and size; expanded,
// its reason and items with a reveal button each.
class OrphanGroupRow : public QWidget
{
    Q_OBJECT

public:
    OrphanGroupRow(const OrphanGroup &group, const QString &home, std::optional<qint64> size, bool ticked,
                   bool expanded, bool alternate, Workspace &workspace, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    QCheckBox *checkBox() const { return m_check; }
    QPushButton *chevron() const { return m_chevron; }
    QWidget *details() const { return m_details; }

Q_SIGNALS:
    void tickToggled(bool on);
    void expandToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    bool m_alternate;
    QCheckBox *m_check;
    QPushButton *m_chevron;
    QWidget *m_details;
};

// The orphans tab: leftovers of applications no longer installed, by identifier; picked groups
// go to the Trash after a confirmation.
class ProgramsOrphansTab : public Panel
{
    Q_OBJECT

public:
    // The answers of the question on moving leftovers to the Trash, by its buttons.
    enum class MoveAnswer
    {
        moveToTrash,
        cancel,
    };

    ProgramsOrphansTab(ProgramsStore &store, ProgramsViewState &state, Workspace &workspace, Dialogs &dialogs,
                       QWidget *parent = nullptr);

    void refresh();
    QList<OrphanGroupRow *> rows() const;
    KitLabel *barText() const { return m_barText; }
    QPushButton *noneButton() const { return m_none; }
    QPushButton *moveButton() const { return m_move; }
    // Asks to move the picked groups; on yes hands them to the store.
    void confirm();

private:
    void rebuildList();
    void refreshBar();

    ProgramsStore &m_store;
    ProgramsViewState &m_state;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    QStackedWidget *m_area = nullptr;
    KitLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listHolder = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<OrphanGroup> m_shown;
    QHash<QString, qint64> m_shownSizes;
    QSet<QString> m_shownSelection;
    QSet<QString> m_shownExpanded;
    KitLabel *m_barText = nullptr;
    QPushButton *m_none = nullptr;
    QPushButton *m_move = nullptr;
};
