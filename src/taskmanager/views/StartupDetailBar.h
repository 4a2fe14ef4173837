#pragma once

#include "taskmanager/StartupItem.h"
#include "taskmanager/StartupSettings.h"

#include <QWidget>
#include <functional>
#include <optional>

class KitLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class StartupIcon;
class StartupImages;
class StartupStore;
class Workspace;

// The bar under the startup table: the selected item with its actions, or, with nothing
// selected, a hint (or the state of the old login-item query) and the settings button.
class StartupDetailBar : public QWidget
{
    Q_OBJECT

public:
    StartupDetailBar(StartupStore &store, Workspace &workspace, StartupImages &images, QWidget *parent = nullptr);

    // "Devre Dışı Bırak…" asks the tab to confirm.
    void setRequestDisable(std::function<void(const StartupItem &)> request) { m_requestDisable = std::move(request); }
    // Shows the item, or the form without one.
    void showItem(const std::optional<StartupItem> &item);
    const std::optional<StartupItem> &item() const { return m_item; }

    static inline const QString hintText = QStringLiteral(
        "*Etki tahminidir (bellek, işlemci, açılışta çalışma). Oturum öğeleri ve kullanıcı servisleri buradan "
        "kapatılır; sistem servisleri yönetici olarak systemctl ile.");
    // The hint by the state of the old login-item query.
    static QString hint(const StartupStore &store);

private:
    void act();

    StartupStore &m_store;
    Workspace &m_workspace;
    StartupImages &m_images;
    StartupSettings m_settings;
    std::function<void(const StartupItem &)> m_requestDisable;
    std::optional<StartupItem> m_item;
    QWidget *m_empty;
    KitLabel *m_hint;
    QWidget *m_selected;
    StartupIcon *m_icon;
    KitLabel *m_name;
    KitLabel *m_label;
    KitLabel *m_detail;
    QProgressBar *m_busy;
    QToolButton *m_reveal;
    QPushButton *m_action;
};
