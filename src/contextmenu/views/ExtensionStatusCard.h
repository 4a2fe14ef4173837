#pragma once

#include "ui/Panel.h"

class ContextMenuStore;
class KitLabel;
class QLabel;
class QPushButton;

// Whether the Finder extension is registered and on, what to do about it, and the one button
// that fits.
class ExtensionStatusCard : public Panel
{
    Q_OBJECT

public:
    explicit ExtensionStatusCard(ContextMenuStore &store, QWidget *parent = nullptr);

    void refresh();
    // The running system's major version (this machine has none of the Mac's; tests set it).
    static int systemMajorVersion();
    static void setSystemMajorVersion(int version);

    QString titleText() const;
    QString detailText() const;
    QPushButton *button() const { return m_button; }

private:
    ContextMenuStore &m_store;
    QLabel *m_icon;
    KitLabel *m_title;
    KitLabel *m_detail;
    QPushButton *m_button = nullptr;
    QString m_buttonKey;
};
