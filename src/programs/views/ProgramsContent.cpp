#include "programs/views/ProgramsContent.h"

#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsSelfTest.h"
#include "programs/views/ProgramsAppsTab.h"
#include "programs/views/ProgramsFormulaeTab.h"
#include "programs/views/ProgramsOrphansTab.h"
#include "programs/views/ProgramsTabBar.h"
#include "programs/views/ProgramsWidgets.h"
#include "programs/views/UninstallSheet.h"
#include "ui/KitLabel.h"
#include "ui/PermissionCard.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ProgramsContent::ProgramsContent(ProgramsStore &store, Workspace &workspace, Dialogs &dialogs,
                                 Desktop &desktop, Pasteboard &pasteboard, QWidget *parent)
    : QWidget(parent), m_store(store), m_workspace(workspace), m_dialogs(dialogs), m_desktop(desktop),
      m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("programsContent"));
    m_state.tab = ProgramsSelfTest::launchTab();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::m);

    auto *stats = new StatRow(this);
    m_appsTile = new StatTile(QStringLiteral("Uygulama"), QString());
    m_appsTile->setObjectName(QStringLiteral("appsTile"));
    m_sizeTile = new StatTile(QStringLiteral("Toplam boyut"), QString());
    m_sizeTile->setObjectName(QStringLiteral("sizeTile"));
    m_brewTile = new StatTile(QStringLiteral("Homebrew"), QString());
    m_brewTile->setObjectName(QStringLiteral("brewTile"));
    stats->addTile(m_appsTile);
    stats->addTile(m_sizeTile);
    stats->addTile(m_brewTile);
    layout->addWidget(stats);

    m_fdaCard = new PermissionCard(
        QStringLiteral("Tam Disk Erişimi"),
        QStringLiteral("İzin olmadan bazı uygulamaların kapsayıcıları (Containers) okunamaz; artıklar ve "
                       "boyutları eksik görünebilir."),
        QStringLiteral("Ayarları Aç"), true, [] { ProgramsStore::openFullDiskAccessSettings(); }, this);
    m_fdaCard->setObjectName(QStringLiteral("fullDiskAccessCard"));
    layout->addWidget(m_fdaCard);

    m_tabBar = new ProgramsTabBar(this);
    connect(m_tabBar, &ProgramsTabBar::tabChosen, this, &ProgramsContent::setTab);
    connect(m_tabBar, &ProgramsTabBar::sourceChosen, this, [this](std::optional<ProgramSource> source) {
        m_state.sourceFilter = source;
        m_apps->refresh();
    });
    connect(m_tabBar, &ProgramsTabBar::queryEdited, this, [this](const QString &query) {
        m_state.query = query;
        refreshTab();
    });
    connect(m_tabBar, &ProgramsTabBar::rescanRequested, this, [this] {
        if (m_state.tab == ProgramsTab::orphans)
            m_store.scanOrphans();
        else
            m_store.refresh(true);
    });
    layout->addWidget(m_tabBar);

    m_notice = ProgramsWidgets::text(QString(), 11);
    m_notice->color(SystemColor::orange()).maxLines(2);
    m_notice->setObjectName(QStringLiteral("testModeNotice"));
    layout->addWidget(m_notice);

    m_pages = new QStackedWidget(this);
    m_apps = new ProgramsAppsTab(m_store, m_state, m_workspace, m_desktop, m_pasteboard);
    m_formulae = new ProgramsFormulaeTab(m_store, m_state, m_pasteboard);
    m_orphans = new ProgramsOrphansTab(m_store, m_state, m_workspace, m_dialogs);
    m_pages->addWidget(m_apps);
    m_pages->addWidget(m_formulae);
    m_pages->addWidget(m_orphans);
    layout->addWidget(m_pages, 1);

    m_messageBar = new QWidget(this);
    m_messageBar->setObjectName(QStringLiteral("messageBar"));
    auto *messageRow = new QHBoxLayout(m_messageBar);
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->setSpacing(Spacing::s);
    messageRow->addWidget(ProgramsWidgets::symbol(QStringLiteral("info.circle"),
                                                  SystemColor::secondaryLabel(), 13, m_messageBar));
    m_message = ProgramsWidgets::text(QString(), 11.5);
    m_message->maxLines(2);
    m_message->setObjectName(QStringLiteral("programsMessage"));
    messageRow->addWidget(m_message, 1);
    m_undo = ProgramsWidgets::button(QStringLiteral("Geri Al"));
    m_undo->setObjectName(QStringLiteral("undoRemoval"));
    connect(m_undo, &QPushButton::clicked, this, [this] { m_store.undoRemoval(); });
    messageRow->addWidget(m_undo);
    QPushButton *close = ProgramsWidgets::symbolButton(QStringLiteral("xmark"), QStringLiteral("Kapat"), 11);
    close->setObjectName(QStringLiteral("closeMessage"));
    connect(close, &QPushButton::clicked, this, [this] { m_store.setMessage(std::nullopt); });
    messageRow->addWidget(close);
    layout->addWidget(m_messageBar);

    connect(&m_store, &ProgramsStore::changed, this, &ProgramsContent::storeChanged);
    m_appCount = m_store.apps().size();
    m_lastOrphans = m_store.orphans();
    m_pages->setCurrentIndex(int(m_state.tab));
    storeChanged();
}

ProgramsContent::~ProgramsContent() = default;

UninstallSheet *ProgramsContent::sheet() const
{
    return m_sheet;
}

void ProgramsContent::setTab(ProgramsTab tab)
{
    if (tab == m_state.tab)
        return;
    m_state.tab = tab;
    m_pages->setCurrentIndex(int(tab));
    if (tab == ProgramsTab::orphans && !m_store.orphansScanned())
        m_store.scanOrphans();
    storeChanged();
}

void ProgramsContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_store.refresh(false);
    if (m_state.tab == ProgramsTab::orphans && !m_store.orphansScanned())
        m_store.scanOrphans();
}

void ProgramsContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_store.cancelSizing();
}

void ProgramsContent::storeChanged()
{
    const auto apps = ProgramsPageModel::appsTile(m_store);
    m_appsTile->setValue(apps.value);
    m_appsTile->setDetail(apps.detail);
    const auto size = ProgramsPageModel::sizeTile(m_store);
    m_sizeTile->setValue(size.value);
    m_sizeTile->setDetail(size.detail);
    const auto brew = ProgramsPageModel::brewTile(m_store);
    m_brewTile->setValue(brew.value);
    m_brewTile->setDetail(brew.detail);
    m_fdaCard->setVisible(!m_store.fullDiskAccess());
    m_tabBar->setState(m_state.tab, m_state.sourceFilter, m_state.query,
                       !m_store.scanning() && !m_store.orphanScanning());
    m_notice->setVisible(m_store.isTestMode());
    m_notice->setText(m_store.isTestMode() ? ProgramsPageModel::testModeNotice(m_store.roots()) : QString());
    m_messageBar->setVisible(m_store.message().has_value());
    m_message->setText(m_store.message().value_or(QString()));
    m_undo->setVisible(m_store.canUndoRemoval());

    // "--programs-uninstall": once per showing, as soon as the application is listed.
    if (m_store.apps().size() != m_appCount) {
        m_appCount = m_store.apps().size();
        const auto wanted = ProgramsSelfTest::launchUninstallBundleID();
        if (!m_state.autoOpened && wanted) {
            for (const ProgramInfo &app : m_store.apps()) {
                if (app.bundleID == *wanted) {
                    m_state.autoOpened = true;
                    m_state.selection = app.path;
                    m_store.preparePlan(app);
                    break;
                }
            }
        }
    }
    if (m_store.orphans() != m_lastOrphans) {
        m_lastOrphans = m_store.orphans();
        m_state.orphanSelection = ProgramsPageModel::certainOrphanIds(m_lastOrphans);
    }
    refreshTab();
    if (m_store.plan() && (!m_sheet || m_sheet->plan().id() != m_store.plan()->id()))
        presentSheet();
}

void ProgramsContent::refreshTab()
{
    switch (m_state.tab) {
    case ProgramsTab::apps:
        m_apps->refresh();
        break;
    case ProgramsTab::formulae:
        m_formulae->refresh();
        break;
    case ProgramsTab::orphans:
        m_orphans->refresh();
        break;
    }
}

void ProgramsContent::presentSheet()
{
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = new UninstallSheet(m_store, *m_store.plan(), m_workspace, m_desktop, m_pasteboard, this);
    connect(m_sheet, &QDialog::finished, this, [this, sheet = m_sheet] {
        if (sheet)
            sheet->deleteLater();
        if (m_sheet == sheet)
            m_sheet = nullptr;
        m_store.setPlan(std::nullopt);
    });
    m_sheet->open();
}
