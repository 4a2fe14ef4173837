#pragma once

#include "app/ModuleDescriptor.h"

#include <QPointer>
#include <QWidget>

class AppState;
class QVariantAnimation;
class SwitchToggle;

// One module on the overview: icon, switch (or "Yakında"), title and description. A click
// anywhere but on the switch opens the module's page.
class ModuleTile : public QWidget
{
    Q_OBJECT

public:
    ModuleTile(const ModuleDescriptor &module, AppState &state, QWidget *parent = nullptr);

    const ModuleDescriptor &module() const { return m_module; }
    SwitchToggle *moduleSwitch() const { return m_switch; }
    bool isHovered() const { return m_hover; }
    // How far the outline has gone from its resting look (0) to its hover look (1).
    qreal hoverProgress() const { return m_hoverProgress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void setHover(bool hover);

    ModuleDescriptor m_module;
    QPointer<AppState> m_state;
    SwitchToggle *m_switch = nullptr;
    bool m_hover = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation *m_hoverAnimation = nullptr;
    bool m_pressed = false;
};
