#pragma once

#include <QWidget>

class ContextMenuStore;
class Dialogs;
class ExtensionStatusCard;
class MenuItemsPanel;
class MenuPreviewPanel;
class NewTypesPanel;
class PinnedAppsPanel;
class QBoxLayout;
class TemplatesPanel;

// The settings page of the module "contextmenu": the extension's status, the menu items beside
// the preview (one above the other when the page is narrow), the new-document types, the
// templates and the pinned applications. It keeps the store fresh while it is shown.
class ContextMenuContent : public QWidget
{
    Q_OBJECT

public:
    ContextMenuContent(ContextMenuStore &store, Dialogs &dialogs, QWidget *parent = nullptr);

    static constexpr int itemsMinimumWidth = 380;
    static constexpr int previewWidth = 450;
    // Side by side from this content width on.
    static constexpr int rowWidth = itemsMinimumWidth + 16 + previewWidth;

    bool sideBySide() const;
    ExtensionStatusCard *statusCard() const { return m_status; }
    MenuItemsPanel *itemsPanel() const { return m_items; }
    MenuPreviewPanel *previewPanel() const { return m_preview; }
    TemplatesPanel *templatesPanel() const { return m_templates; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    ContextMenuStore &m_store;
    ExtensionStatusCard *m_status;
    MenuItemsPanel *m_items;
    MenuPreviewPanel *m_preview;
    NewTypesPanel *m_types;
    TemplatesPanel *m_templates;
    PinnedAppsPanel *m_pinned;
    QBoxLayout *m_pair;
    bool m_arranged = false;
};
