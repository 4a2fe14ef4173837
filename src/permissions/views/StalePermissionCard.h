#pragma once

#include "ui/Panel.h"

#include <functional>

class QPushButton;

// Explains a stale grant: System Settings shows the program as allowed, but the grant belongs to
// an older build, so the user removes and re-adds it.
class StalePermissionCard : public Panel
{
    Q_OBJECT

public:
    explicit StalePermissionCard(const QString &permission = QStringLiteral("Erişilebilirlik"),
                                 std::function<void()> action = {}, QWidget *parent = nullptr);

    static QString explanation(const QString &permission);
    // The chip that marks such a grant in the lists.
    static QString chipText();
    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button;
};
