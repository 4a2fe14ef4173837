#pragma once

#include "app/ModuleDescriptor.h"

#include <QWidget>
#include <functional>

class KitLabel;
class QPushButton;

// Shown in place of a module's page while the module is off, with a button that switches it on.
class OffNotice : public QWidget
{
    Q_OBJECT

public:
    // Words its message after the module's shortcut in `shortcuts`.
    OffNotice(const ModuleDescriptor &module, const ShortcutStore &shortcuts, std::function<void()> enable,
              QWidget *parent = nullptr);

    // Re-words the notice for the module's current shortcut (with or without one).
    void refresh();
    QString heading() const;
    QString message() const;
    QPushButton *button() const { return m_button; }

    static QString messageFor(bool hasShortcut);

private:
    ModuleDescriptor m_module;
    const ShortcutStore &m_shortcuts;
    KitLabel *m_heading;
    KitLabel *m_message;
    QPushButton *m_button;
};
