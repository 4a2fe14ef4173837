#pragma once

#include "platform/Desktop.h"
#include "programs/ProgramsStore.h"

#include <QDialog>
#include <QSet>

class Pasteboard;
class Desktop;
class KitLabel;
class QCheckBox;
class QPushButton;
class QWidget;
class ProgramsSpinner;
class Workspace;

// What an uninstall will move: the application, its leftovers in the user's folders to tick, and
// the section for the leftovers in system folders that need an administrator. Window-modal.
class UninstallSheet : public QDialog
{
    Q_OBJECT

public:
    UninstallSheet(ProgramsStore &store, const ProgramsStore::UninstallPlan &plan, Workspace &workspace,
                   Desktop &desktop, Pasteboard &pasteboard, QWidget *parent = nullptr);

    const ProgramsStore::UninstallPlan &plan() const { return m_plan; }
    const QSet<QString> &selected() const { return m_selected; }
    QList<LeftoverItem> userItems() const;
    QList<LeftoverItem> adminItems() const;
    // The administrator items ticked: those certain at first, each one the user's to untick.
    const QSet<QString> &adminSelected() const { return m_adminSelected; }
    QList<LeftoverItem> chosenAdminItems() const;
    QString shownCommand() const;
    const std::optional<RunningApplication> &running() const { return m_running; }
    bool isWorking() const { return m_working; }
    // Looks the running copy up again (on showing and on every launch and quit).
    void updateRunning();
    QCheckBox *checkBoxFor(const QString &path) const;
    void moveToTrash();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *header();
    QWidget *notice(const QString &symbol, const QColor &color, const QString &text, const QString &button,
                    std::function<void()> action);
    QWidget *trashList();
    QWidget *row(const QString &name, bool certain, const QString &reason, const QString &second,
                 const QString &secondTip, const QString &path, QCheckBox **box);
    QWidget *adminSection();
    QWidget *footer();
    void refresh();

    ProgramsStore &m_store;
    const ProgramsStore::UninstallPlan m_plan;
    Workspace &m_workspace;
    Desktop &m_desktop;
    Pasteboard &m_pasteboard;
    QSet<QString> m_selected;
    QSet<QString> m_adminSelected;
    std::optional<RunningApplication> m_running;
    bool m_working = false;
    QWidget *m_runningNotice = nullptr;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, KitLabel *> m_sizes;
    KitLabel *m_total = nullptr;
    KitLabel *m_lastCommand = nullptr;
    QPushButton *m_removeAsAdmin = nullptr;
    ProgramsSpinner *m_progress = nullptr;
    QPushButton *m_move = nullptr;
    QWidget *m_itemsScroll = nullptr; // the list gives way first when the window is short
    int m_itemsHeight = 0;            // its height when there is room
};
