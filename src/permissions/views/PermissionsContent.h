#pragma once

#include "permissions/PendingReset.h"
#include "permissions/PermView.h"
#include "permissions/TCCGrouping.h"

#include <QWidget>
#include <optional>

class Dialogs;
class FullDiskAccessPage;
class Pasteboard;
class PermissionHealth;
class PermissionsDetailPane;
class PermissionsListPane;
class PermissionsMessageBar;
class PermissionsStore;
class PermissionsToolbar;
class QLabel;
class QStackedWidget;
class StalePermissionCard;

// The page of the module "permissions": a browser of the privacy databases by application or by
// service, with resets through tccutil, or, without Full Disk Access, the explanation with the
// program's own permissions and links to the privacy panes. The page keeps only what the user is
// doing (view, search, filter, selections, a pending reset); the rows come from the store.
class PermissionsContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on resetting permissions, by its buttons.
    enum class ResetAnswer
    {
        reset,
        cancel,
    };

    PermissionsContent(PermissionsStore &store, PermissionHealth &health, Dialogs &dialogs,
                       Pasteboard &pasteboard, QWidget *parent = nullptr);

    // From "--perm-view" and "--perm-select".
    static PermView launchView();
    static std::optional<QString> launchSelection();
    static QString launchService();

    PermissionsStore &store() const { return m_store; }
    PermissionHealth &health() const { return m_health; }
    // What the rows' copy commands write to.
    Pasteboard &pasteboard() const { return m_pasteboard; }

    PermView view() const { return m_view; }
    void setView(PermView view);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool showApple() const { return m_showApple; }
    void setShowApple(bool show);
    std::optional<QString> appSel() const { return m_appSel; }
    void setAppSel(const std::optional<QString> &client);
    std::optional<QString> serviceSel() const { return m_serviceSel; }
    void setServiceSel(const std::optional<QString> &service);

    const std::optional<PendingReset> &pending() const { return m_pending; }
    // Asks for confirmation at once; the reset runs only when the user confirms.
    void setPending(const PendingReset &reset);

    QList<TCCAppGroup> filteredApps() const;
    QList<TCCServiceInfo> filteredServices() const;
    QString countsText() const;

    // The store's reload and a forced health refresh.
    void reloadAll();

    PermissionsToolbar *toolbar() const { return m_toolbar; }
    PermissionsListPane *listPane() const { return m_list; }
    PermissionsDetailPane *detailPane() const { return m_detail; }
    FullDiskAccessPage *fullDiskAccessPage() const { return m_fdaPage; }
    PermissionsMessageBar *messageBar() const { return m_messageBar; }
    QLabel *desktopStoreNote() const { return m_storeNote; }
    // Shown while the store's list was cut: how many resources it leaves out.
    QLabel *notShownNote() const { return m_notShownNote; }
    static QString notShownText(qsizetype notShown);
    // What the page says when the rows come from this desktop's permission store: where they come
    // from and which of the catalog's main services it keeps nothing for.
    static QString desktopStoreText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshStaleCards();

    PermissionsStore &m_store;
    PermissionHealth &m_health;
    Pasteboard &m_pasteboard;
    Dialogs &m_dialogs;
    PermView m_view;
    QString m_query;
    bool m_showApple = false;
    std::optional<QString> m_appSel;
    std::optional<QString> m_serviceSel;
    std::optional<PendingReset> m_pending;

    StalePermissionCard *m_staleAccessibility = nullptr;
    StalePermissionCard *m_staleScreen = nullptr;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_browser = nullptr;
    PermissionsToolbar *m_toolbar = nullptr;
    QLabel *m_dryRunNote = nullptr;
    QLabel *m_storeNote = nullptr;
    QLabel *m_notShownNote = nullptr;
    PermissionsListPane *m_list = nullptr;
    PermissionsDetailPane *m_detail = nullptr;
    FullDiskAccessPage *m_fdaPage = nullptr;
    PermissionsMessageBar *m_messageBar = nullptr;
};
