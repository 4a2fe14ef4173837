#pragma once

#include "app/ModuleDescriptor.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KeyCaps;
class OffNotice;
class PageHeader;
class QStackedLayout;
class SwitchToggle;

// The frame of every module page: the header with the module's switch, and under it the page,
// or, while the module is off, the notice that offers to switch it on.
class ModulePage : public QWidget
{
    Q_OBJECT

public:
    ModulePage(const ModuleDescriptor &module, AppState &state, QWidget *content, QWidget *parent = nullptr);

    const ModuleDescriptor &module() const { return m_module; }
    PageHeader *header() const { return m_header; }
    QWidget *content() const { return m_content; }
    OffNotice *offNotice() const { return m_offNotice; }
    SwitchToggle *moduleSwitch() const { return m_switch; }
    // True while the page itself (not the off notice) is shown.
    bool showsContent() const;

private:
    void refresh();
    void refreshCaps();

    ModuleDescriptor m_module;
    QPointer<AppState> m_state;
    PageHeader *m_header = nullptr;
    QWidget *m_content = nullptr;
    OffNotice *m_offNotice = nullptr;
    SwitchToggle *m_switch = nullptr;
    KeyCaps *m_caps = nullptr;
    QStackedLayout *m_area = nullptr;
};
