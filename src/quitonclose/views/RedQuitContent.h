#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class Desktop;
class Dialogs;
class KitLabel;
class PermissionHealth;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RedQuitService;

// One application of the exceptions list: icon, name, an optional note, and a remove button
// when it can be removed.
class ExceptionRow : public QWidget
{
    Q_OBJECT

public:
    ExceptionRow(const QString &bundleID, const std::optional<QString> &note, std::function<void()> onRemove,
                 Desktop &desktop, QWidget *parent = nullptr);

    // The installed application's display name without ".app", else the bundle identifier.
    static QString displayName(const QString &bundleID, Desktop &desktop);

    QString bundleID() const { return m_bundleID; }
    QString name() const { return m_name; }
    QToolButton *removeButton() const { return m_remove; }

private:
    QString m_bundleID;
    QString m_name;
    QToolButton *m_remove = nullptr;
};

// The quit-on-close page: when a closed last window quits its application, the applications
// that never quit, and what the service did last.
class RedQuitContent : public QWidget
{
    Q_OBJECT

public:
    RedQuitContent(RedQuitService &service, std::function<void()> applySwitches, Dialogs &dialogs,
                   PermissionHealth &health, Desktop &desktop, QWidget *parent = nullptr);

    // "Uygulama Ekle…": chooses installed applications and adds their identifiers.
    void addExceptions();
    // Removes every entry of the identifier.
    void removeException(const QString &bundleID);
    // The application became active: the permission may have been granted meanwhile.
    void onAppActive();

    QList<ExceptionRow *> rows() const;
    QComboBox *triggerPicker() const { return m_trigger; }
    QPushButton *addButton() const { return m_add; }
    KitLabel *lastActionLabel() const { return m_lastAction; }
    QWidget *lastActionRow() const { return m_lastActionRow; }

private:
    void rebuildRows();
    void refreshTrigger();
    void refreshLastAction();

    RedQuitService &m_service;
    std::function<void()> m_applySwitches;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    QComboBox *m_trigger = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_lastActionRow = nullptr;
    KitLabel *m_lastAction = nullptr;
};
