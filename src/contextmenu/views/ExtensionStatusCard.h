#pragma once

#include "ui/Panel.h"

class ContextMenuStore;
class KitLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Whether the menu is installed in the file managers of this desktop, one line per file manager
// found, what registering does, and the button that does it.
class ExtensionStatusCard : public Panel
{
    Q_OBJECT

public:
    explicit ExtensionStatusCard(ContextMenuStore &store, QWidget *parent = nullptr);

    void refresh();

    QString titleText() const;
    QString detailText() const;
    // Why this copy hears no command (another copy holds the channel); empty when it does.
    QString channelText() const;
    // "Dolphin\tkayıtlı", one per file manager line.
    QStringList rowTexts() const;
    QPushButton *button() const { return m_button; }

private:
    ContextMenuStore &m_store;
    QLabel *m_icon;
    KitLabel *m_title;
    KitLabel *m_detail;
    KitLabel *m_channel;
    QVBoxLayout *m_rowsLayout;
    QWidget *m_rows = nullptr;
    QPushButton *m_button = nullptr;
    QString m_buttonKey;
    QStringList m_rowKey;
    QStringList m_rowWheres; // what each row says or offers beside its state
};
