#include "shell/ContentView.h"

#include "app/AppState.h"
#include "app/ModuleIds.h"
#include "files/engine/FileWindowRegistry.h"
#include "platform/AppActivation.h"
#include "shell/AppCore.h"
#include "shell/DebugLaunch.h"
#include "shell/DetailView.h"
#include "shell/ModuleServices.h"
#include "shell/Sidebar.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/TaskModel.h"
#include "ui/VisibilityReader.h"

#include <QHBoxLayout>
#include <QSplitter>

namespace {

TaskManagerTabState &tabState()
{
    return ModuleServices::shared().taskTab();
}

} // namespace

ContentView::ContentView(AppState *state, QWidget *parent)
    : QWidget(parent), m_state(state ? state : &AppCore::state()), m_tasks(ModuleServices::shared().tasks())
{
    setObjectName(QStringLiteral("contentView"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("split"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(0); // the sidebar draws its own edge
    m_sidebar = new Sidebar(*m_state);
    m_sidebar->setMinimumWidth(220);
    m_sidebar->setMaximumWidth(300);
    ModuleServices &services = ModuleServices::shared();
    m_detail =
        new DetailView(*m_state, m_tasks, services.workspace(), services.dialogs(), services.desktop());
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 860});
    h->addWidget(split);

    m_reader = new VisibilityReader(
        this, [this](bool visible, bool key) { setWindowState(visible, key); }, services.compositor());

    AppState *s = m_state;
    m_reader->setFollowsCovering(showsSampledTab(tabState().tab()));
    connect(s, &AppState::selectedChanged, this,
            [this] { updateSampler(tabState().tab()); });
    connect(s, &AppState::enabledChanged, this,
            [this] { updateSampler(tabState().tab()); });
    connect(&tabState(), &TaskManagerTabState::tabChanged, this,
            [this](TaskManagerTab tab) { updateSampler(tab); });
}

ContentView::~ContentView()
{
    // Its callback calls into this view: gone before the widget destructor hides the window.
    delete m_reader;
}

void ContentView::setWindowState(bool visible, bool key)
{
    const bool keyChanged = key != m_windowKey;
    const bool visibleChanged = visible != m_windowVisible;
    m_windowVisible = visible;
    m_windowKey = key;
    if (keyChanged)
        m_tasks.setForeground(key);
    if (visibleChanged)
        updateSampler(tabState().tab());
}

bool ContentView::showsSampledTab(TaskManagerTab tab) const
{
    return m_state && m_state->isEnabled(ModuleIds::taskManager) && m_state->selected() == ModuleIds::taskManager &&
           tab == TaskManagerTab::processes;
}

void ContentView::updateSampler(TaskManagerTab tab)
{
    const bool shown = showsSampledTab(tab);
    // Whether other windows cover this one matters only while the sampler may run. (The reader
    // reports once while it is being made.)
    if (m_reader)
        m_reader->setFollowsCovering(shown);
    m_tasks.setRunning((m_windowVisible || DebugLaunch::assumeVisible()) && shown);
}

void ContentView::appear()
{
    AppActivation::set(AppActivation::Policy::regular);
    DebugLaunch::applyWindowFlags();
    m_tasks.setForeground(m_windowKey);
    updateSampler(tabState().tab());
}

void ContentView::disappear()
{
    m_tasks.setRunning(false);
    const FileWindowRegistry *files = ModuleServices::shared().fileWindows();
    if (!files || !files->hasWindows())
        AppActivation::set(AppActivation::Policy::accessory);
}
