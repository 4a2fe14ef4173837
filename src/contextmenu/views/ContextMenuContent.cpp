#include "contextmenu/views/ContextMenuContent.h"

#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/ExtensionStatusCard.h"
#include "contextmenu/views/MenuItemsPanel.h"
#include "contextmenu/views/MenuPreviewPanel.h"
#include "contextmenu/views/NewTypesPanel.h"
#include "contextmenu/views/PinnedAppsPanel.h"
#include "contextmenu/views/TemplatesPanel.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollArea>

ContextMenuContent::ContextMenuContent(ContextMenuStore &store, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_store(store), m_status(new ExtensionStatusCard(store)),
      m_items(new MenuItemsPanel(store, 46)), m_preview(new MenuPreviewPanel(store)),
      m_types(new NewTypesPanel(store)), m_templates(new TemplatesPanel(store, dialogs)),
      m_pinned(new PinnedAppsPanel(store)), m_pair(new QBoxLayout(QBoxLayout::TopToBottom))
{
    setObjectName(QStringLiteral("contextmenu.page"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("contextmenu.scroll"));
    QVBoxLayout *layout = ScrollStyle::addPageColumn(
        this, scroll, {.horizontal = Qt::ScrollBarAlwaysOff, .margins = QMargins(0, 0, 0, Spacing::m)});
    layout->addWidget(m_status);
    m_pair->setSpacing(Spacing::m);
    m_pair->addWidget(m_items, 0, Qt::AlignTop);
    m_pair->addWidget(m_preview, 0, Qt::AlignTop);
    layout->addLayout(m_pair);
    layout->addWidget(m_types);
    layout->addWidget(m_templates);
    layout->addWidget(m_pinned);
    layout->addStretch();
    arrange(width());

    // Coming back to the application: the extension may have been switched on meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive || !isVisible())
            return;
        m_store.refreshExtensionState();
        m_store.reloadTemplates();
    });
}

bool ContextMenuContent::sideBySide() const
{
    return m_pair->direction() == QBoxLayout::LeftToRight;
}

void ContextMenuContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refreshDetection();
    m_store.reloadTemplates();
    m_store.refreshExtensionState();
}

void ContextMenuContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void ContextMenuContent::arrange(int width)
{
    const bool wide = width >= rowWidth;
    if (m_arranged && wide == sideBySide())
        return;
    m_arranged = true;
    m_pair->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_items->setMinimumWidth(itemsMinimumWidth);
        m_preview->setFixedWidth(previewWidth);
    } else {
        m_items->setMinimumWidth(0);
        m_preview->setMinimumWidth(0);
        m_preview->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}
