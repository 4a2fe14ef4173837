#pragma once

#include "env/EnvConfig.h"
#include "env/EnvTab.h"
#include "env/views/PathEditorSheet.h"
#include "env/views/VarEditorSheet.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class CurrentEnvPanel;
class Dialogs;
class EnvStore;
class EnvSystemTab;
class EnvUserTab;
class QLabel;
class QButtonGroup;
class QPushButton;
class QStackedWidget;
class StatTile;

// The page "envvars": the user's variables and PATH additions, the system PATH, the login shell's
// environment and the SDK versions, as four tabs over one store.
class EnvContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on deleting a variable, by its buttons.
    enum class DeleteAnswer
    {
        remove,
        cancel,
    };

    // Builds the SDK tab's panel. The SDK module sits above this one (it writes through the
    // environment store), so whoever builds the page hands the panel in; without it the tab is empty.
    using SdkPanelFactory = std::function<QWidget *(EnvStore &)>;

    EnvContent(EnvStore &store, Dialogs &dialogs, const SdkPanelFactory &sdkPanel = {},
               QWidget *parent = nullptr);

    EnvStore &store() const { return m_store; }
    EnvTab tab() const { return m_tab; }
    void setTab(EnvTab tab);
    bool hideValues() const { return m_hideValues; }
    void setHideValues(bool hide);
    std::optional<QUuid> selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid> &id);
    QUuid pathRowID() const { return m_pathRowID; }

    // The sheets and the removal question, as the tabs ask for them.
    void openPathEditor();
    void openSystemEditor();
    void editVariable(const EnvVar &var);
    void addVariable();
    void askToDelete(const EnvVar &var);

    PathEditorSheet *pathSheet() const { return m_pathSheet; }
    VarEditorSheet *varSheet() const { return m_varSheet; }
    QString dryRunNotice() const; // "" outside dry-run
    QStringList statValues() const;
    EnvUserTab *userTab() const { return m_userTab; }
    EnvSystemTab *systemTab() const { return m_systemTab; }
    CurrentEnvPanel *currentPanel() const { return m_currentPanel; }

Q_SIGNALS:
    void viewStateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void fitStats();
    void fitHeader();

    EnvStore &m_store;
    Dialogs &m_dialogs;
    EnvTab m_tab;
    bool m_hideValues = false;
    std::optional<QUuid> m_selection;
    const QUuid m_pathRowID = QUuid::createUuid();
    bool m_pathEditorOnShow;

    QWidget *m_stats;
    StatTile *m_varsTile;
    StatTile *m_pathTile;
    StatTile *m_shellTile;
    QButtonGroup *m_tabs;
    QWidget *m_picker;
    QPushButton *m_eye;
    QPushButton *m_exchange;
    int m_exchangeTitledWidth = 0;
    QLabel *m_notice;
    QStackedWidget *m_stack;
    EnvUserTab *m_userTab;
    EnvSystemTab *m_systemTab;
    CurrentEnvPanel *m_currentPanel;
    QPointer<PathEditorSheet> m_pathSheet;
    QPointer<VarEditorSheet> m_varSheet;
};
