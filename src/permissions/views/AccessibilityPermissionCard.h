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
    AccessibilityPermissionCard(const QString &message, PermissionHealth &health, QWidget *parent = nullptr);

    // The text of the request card for the health's current state.
    QString shownMessage() const;
    // The card shown now (a PermissionCard or a StalePermissionCard), none while the permission works.
    QWidget *card() const { return m_card; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    bool onScreen() const;

    QString m_message;
    PermissionHealth *m_health;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_watched; // the parent, whose appearance counts while the card is hidden
    bool m_appeared = false;     // the card came on screen since the parent last did
};
