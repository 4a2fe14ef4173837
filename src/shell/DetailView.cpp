#include "shell/DetailView.h"

#include "app/AppState.h"
#include "app/ModuleDescriptor.h"
#include "app/ModuleIds.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "shell/ModuleList.h"
#include "shell/ModulePage.h"
#include "shell/OverviewPage.h"
#include "shell/PageSwitch.h"
#include "ui/Appearance.h"
#include "ui/SystemColor.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

DetailView::DetailView(AppState &state, TaskModel &tasks, Workspace &workspace, Dialogs &dialogs,
                       Desktop &desktop, QWidget *parent)
    : QWidget(parent), m_state(&state), m_tasks(tasks), m_workspace(workspace), m_dialogs(dialogs),
      m_desktop(desktop), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("detail"));
    setMinimumSize(640, 560);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&state, &AppState::selectedChanged, this, &DetailView::showSelected);
    showSelected();
}

void DetailView::showSelected()
{
    if (!m_state)
        return;
    const QString id = m_state->selected();
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
        m_page.clear();
    }
    m_pageID = id;
    QWidget *page = nullptr;
    if (id == ModuleIds::overview) {
        page = new OverviewPage(*m_state);
    } else if (const auto module = ModuleList::find(id)) {
        PageContext context{*m_state,   m_tasks, m_workspace, m_dialogs, m_desktop, Pasteboard::general(),
                            Defaults::standard()};
        page = new ModulePage(*module, *m_state, PageSwitch::page(*module, context));
    }
    if (!page)
        return; // no such page: an empty detail area
    m_page = page;
    m_layout->addWidget(page);
    if (!Appearance::reduceMotion() && isVisible()) {
        auto *effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", page);
        fade->setDuration(160);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The effect goes when the fade ends: it would slow every later paint.
        connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}
