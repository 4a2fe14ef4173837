#pragma once

#include <QPointer>
#include <QWidget>

class PermissionHealth;
class QVBoxLayout;

// The Accessibility notice of the pages that need the permission: nothing while it works, a
// request while it is missing, the stale-grant explanation while it belongs to an older build.
// Keeps the health fresh while on screen.
class AccessibilityPermissionCard : public QWidget
{
    Q_OBJECT

public:
    explicit AccessibilityPermissionCard(const QString &message, PermissionHealth *health = nullptr,
                                         QWidget *parent = nullptr);

    // The text of the request card for the health's current state.
    QString shownMessage() const;
    // The card shown now (a PermissionCard or a StalePermissionCard), none while the permission works.
    QWidget *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QString m_message;
    PermissionHealth *m_health;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_card;
};
