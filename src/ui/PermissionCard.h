#pragma once

#include "ui/Panel.h"

#include <functional>

class QPushButton;

// Asks the user to grant a permission: a lock (or a hand when the permission is optional),
// title, explanation and a button that leads to the settings.
class PermissionCard : public Panel
{
    Q_OBJECT

public:
    PermissionCard(const QString &title, const QString &message,
                   const QString &button = QStringLiteral("Erişilebilirlik Ayarlarını Aç"),
                   bool optional = false, std::function<void()> action = {}, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    bool isOptional() const { return m_optional; }
    QString symbol() const { return m_symbol; }

private:
    QPushButton *m_button;
    bool m_optional;
    QString m_symbol;
};
