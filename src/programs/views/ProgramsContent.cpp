#include "programs/views/ProgramsContent.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Pasteboard.h"
#include "programs/BrewFormula.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsSelfTest.h"
#include "programs/views/UninstallSheet.h"
#include "taskmanager/views/SearchField.h"
#include "ui/PermissionCard.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget *programsTable(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *table = new QTreeWidget(parent);
    table->setObjectName(name);
    table->setHeaderLabels(headers);
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

} // namespace

ProgramsContent::ProgramsContent(ProgramsStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_tab(ProgramsSelfTest::launchTab())
{
    setObjectName(QStringLiteral("programsContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *stats = new StatRow(this);
    m_appsTile = new StatTile(QStringLiteral("Uygulama"), QString());
    m_sizeTile = new StatTile(QStringLiteral("Toplam boyut"), QString());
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

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_tabs = new QButtonGroup(this);
    for (ProgramsTab tab : {ProgramsTab::apps, ProgramsTab::formulae, ProgramsTab::orphans}) {
        const QString title = tab == ProgramsTab::apps       ? QStringLiteral("Uygulamalar")
                              : tab == ProgramsTab::formulae ? QStringLiteral("Homebrew formülleri")
                                                             : QStringLiteral("Artıkları bul");
        auto *button = new QPushButton(title, this);
        button->setObjectName(QStringLiteral("tab-") + ProgramsTabs::rawValue(tab));
        button->setCheckable(true);
        m_tabs->addButton(button, int(tab));
        bar->addWidget(button);
    }
    m_tabs->setExclusive(true);
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { setTab(ProgramsTab(id)); });
    bar->addStretch(1);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("sourceFilter"));
    m_source->addItem(QStringLiteral("Tüm kaynaklar"));
    m_source->insertSeparator(1);
    for (ProgramSource source : ProgramSources::all())
        m_source->addItem(ProgramSources::title(source), int(source));
    connect(m_source, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant data = m_source->itemData(index);
        m_sourceFilter =
            data.isValid() ? std::optional<ProgramSource>(ProgramSource(data.toInt())) : std::nullopt;
        rebuildApps();
    });
    bar->addWidget(m_source);
    m_search = new SearchField(QStringLiteral("Ara"), this);
    m_search->setFixedWidth(160);
    connect(m_search, &SearchField::textChanged, this, [this](const QString &text) {
        m_query = text;
        rebuildApps();
        rebuildFormulae();
    });
    bar->addWidget(m_search);
    m_rescan = new QPushButton(QStringLiteral("⟳"), this);
    m_rescan->setObjectName(QStringLiteral("rescan"));
    m_rescan->setToolTip(QStringLiteral("Yeniden tara"));
    connect(m_rescan, &QPushButton::clicked, this, [this] {
        if (m_tab == ProgramsTab::orphans)
            m_store.scanOrphans();
        else
            m_store.refresh(true);
    });
    bar->addWidget(m_rescan);
    layout->addLayout(bar);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("testModeNotice"));
    m_notice->setStyleSheet(QStringLiteral("color: orange; font-size: 11pt;"));
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);

    m_pages = new QStackedWidget(this);
    // Applications.
    auto *appsPage = new QWidget(m_pages);
    auto *appsLayout = new QVBoxLayout(appsPage);
    appsLayout->setContentsMargins(0, 0, 0, 0);
    m_appsTable = programsTable(QStringLiteral("appsTable"),
                                {QStringLiteral("Ad"), QStringLiteral("Kaynak"), QStringLiteral("Sürüm"),
                                 QStringLiteral("Boyut"), QStringLiteral("Son kullanım"),
                                 QStringLiteral("Geliştirici")},
                                appsPage);
    connect(m_appsTable, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_selection = item ? std::optional<QString>(item->data(0, Qt::UserRole).toString()) : std::nullopt;
        m_uninstall->setEnabled(item && !item->data(1, Qt::UserRole).toBool());
    });
    appsLayout->addWidget(m_appsTable, 1);
    auto *appsBar = new QHBoxLayout;
    appsBar->setContentsMargins(12, 0, 12, 0);
    appsBar->addStretch(1);
    m_uninstall = new QPushButton(QStringLiteral("Kaldır…"), appsPage);
    m_uninstall->setObjectName(QStringLiteral("uninstallButton"));
    m_uninstall->setEnabled(false);
    connect(m_uninstall, &QPushButton::clicked, this, [this] {
        for (const ProgramInfo &app : m_store.apps()) {
            if (m_selection && app.path == *m_selection)
                m_store.preparePlan(app);
        }
    });
    appsBar->addWidget(m_uninstall);
    appsLayout->addLayout(appsBar);
    m_pages->addWidget(appsPage);

    // Homebrew formulae.
    auto *formulaePage = new QWidget(m_pages);
    auto *formulaeLayout = new QVBoxLayout(formulaePage);
    formulaeLayout->setContentsMargins(0, 0, 0, 0);
    m_formulaState = new QLabel(formulaePage);
    m_formulaState->setObjectName(QStringLiteral("formulaState"));
    formulaeLayout->addWidget(m_formulaState);
    m_formulaeTable = programsTable(
        QStringLiteral("formulaeTable"),
        {QStringLiteral("Formül"), QStringLiteral("Sürüm"), QStringLiteral("Boyut"), QStringLiteral("Tür")},
        formulaePage);
    connect(m_formulaeTable, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_formulaSelection = item ? std::optional<QString>(item->text(0)) : std::nullopt;
        m_formulaCommand->setText(m_formulaSelection ? ProgramCommands::formulaUninstall(*m_formulaSelection)
                                                     : QString());
    });
    formulaeLayout->addWidget(m_formulaeTable, 1);
    auto *formulaBar = new QHBoxLayout;
    m_formulaCommand = new QLabel(formulaePage);
    m_formulaCommand->setObjectName(QStringLiteral("formulaCommand"));
    m_formulaCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    formulaBar->addWidget(m_formulaCommand, 1);
    auto *copyFormula = new QPushButton(QStringLiteral("Komutu Kopyala"), formulaePage);
    connect(copyFormula, &QPushButton::clicked, this, [this] {
        if (!m_formulaSelection)
            return;
        Pasteboard::general().clearContents();
        Pasteboard::general().setString(ProgramCommands::formulaUninstall(*m_formulaSelection));
    });
    formulaBar->addWidget(copyFormula);
    formulaeLayout->addLayout(formulaBar);
    m_pages->addWidget(formulaePage);

    // Orphans.
    auto *orphansPage = new QWidget(m_pages);
    auto *orphansLayout = new QVBoxLayout(orphansPage);
    orphansLayout->setContentsMargins(0, 0, 0, 0);
    m_orphansTable = programsTable(
        QStringLiteral("orphansTable"),
        {QStringLiteral("Kimlik"), QStringLiteral("Durum"), QStringLiteral("Boyut")}, orphansPage);
    m_orphansTable->setRootIsDecorated(true);
    connect(m_orphansTable, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column != 0 || item->parent())
            return;
        const QString id = item->data(0, Qt::UserRole).toString();
        if (item->checkState(0) == Qt::Checked)
            m_orphanSelection.insert(id);
        else
            m_orphanSelection.remove(id);
        rebuildOrphans();
    });
    orphansLayout->addWidget(m_orphansTable, 1);
    auto *orphanBar = new QHBoxLayout;
    orphanBar->setContentsMargins(12, 0, 12, 0);
    m_orphanTotal = new QLabel(orphansPage);
    m_orphanTotal->setObjectName(QStringLiteral("orphanTotal"));
    orphanBar->addWidget(m_orphanTotal, 1);
    auto *none = new QPushButton(QStringLiteral("Hiçbiri"), orphansPage);
    none->setObjectName(QStringLiteral("orphansNone"));
    connect(none, &QPushButton::clicked, this, [this] {
        m_orphanSelection.clear();
        rebuildOrphans();
    });
    orphanBar->addWidget(none);
    m_moveOrphans = new QPushButton(QStringLiteral("Çöp Sepeti'ne Taşı…"), orphansPage);
    m_moveOrphans->setObjectName(QStringLiteral("moveOrphans"));
    connect(m_moveOrphans, &QPushButton::clicked, this, &ProgramsContent::confirmOrphans);
    orphanBar->addWidget(m_moveOrphans);
    orphansLayout->addLayout(orphanBar);
    m_pages->addWidget(orphansPage);
    layout->addWidget(m_pages, 1);

    m_messageBar = new QWidget(this);
    auto *messageLayout = new QHBoxLayout(m_messageBar);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(m_messageBar);
    m_message->setObjectName(QStringLiteral("programsMessage"));
    m_message->setWordWrap(true);
    messageLayout->addWidget(m_message, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), m_messageBar);
    close->setToolTip(QStringLiteral("Kapat"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { m_store.setMessage(std::nullopt); });
    messageLayout->addWidget(close);
    layout->addWidget(m_messageBar);

    connect(&m_store, &ProgramsStore::changed, this, &ProgramsContent::storeChanged);
    connect(&Desktop::shared(), &Desktop::applicationLaunched, this, &ProgramsContent::updateSheetRunning);
    connect(&Desktop::shared(), &Desktop::applicationTerminated, this, [this] {
        QMetaObject::invokeMethod(this, &ProgramsContent::updateSheetRunning, Qt::QueuedConnection);
    });
    m_tabs->button(int(m_tab))->setChecked(true);
    m_pages->setCurrentIndex(int(m_tab));
    m_appCount = m_store.apps().size();
    storeChanged();
}

ProgramsContent::~ProgramsContent() = default;

UninstallSheet *ProgramsContent::sheet() const
{
    return m_sheet;
}

void ProgramsContent::setTab(ProgramsTab tab)
{
    m_tab = tab;
    m_tabs->button(int(tab))->setChecked(true);
    m_pages->setCurrentIndex(int(tab));
    if (tab == ProgramsTab::orphans && !m_store.orphansScanned())
        m_store.scanOrphans();
    storeChanged();
}

void ProgramsContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refresh(false);
    if (m_tab == ProgramsTab::orphans && !m_store.orphansScanned())
        m_store.scanOrphans();
}

void ProgramsContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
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
    m_source->setVisible(m_tab == ProgramsTab::apps);
    m_search->setVisible(m_tab != ProgramsTab::orphans);
    m_rescan->setEnabled(!m_store.scanning() && !m_store.orphanScanning());
    m_notice->setVisible(m_store.isTestMode());
    m_notice->setText(ProgramsPageModel::testModeNotice(m_store.roots()));
    m_messageBar->setVisible(m_store.message().has_value());
    m_message->setText(m_store.message().value_or(QString()));

    if (m_store.apps().size() != m_appCount) {
        m_appCount = m_store.apps().size();
        const auto wanted = ProgramsSelfTest::launchUninstallBundleID();
        if (!m_autoOpened && wanted) {
            for (const ProgramInfo &app : m_store.apps()) {
                if (app.bundleID == *wanted) {
                    m_autoOpened = true;
                    m_selection = app.path;
                    m_store.preparePlan(app);
                    break;
                }
            }
        }
    }
    if (m_store.orphans() != m_shownOrphans) {
        m_shownOrphans = m_store.orphans();
        m_orphanSelection.clear();
        for (const OrphanGroup &group : m_shownOrphans) {
            if (group.certain)
                m_orphanSelection.insert(group.id);
        }
    }
    rebuildApps();
    rebuildFormulae();
    rebuildOrphans();
    if (m_store.plan() && (!m_sheet || m_sheet->property("planPath").toString() != m_store.plan()->id()))
        presentSheet();
}

void ProgramsContent::rebuildApps()
{
    const QSignalBlocker blocker(m_appsTable);
    m_appsTable->clear();
    QTreeWidgetItem *current = nullptr;
    for (const ProgramInfo &app :
         ProgramsPageModel::filtered(m_store.apps(), m_store.developers(), m_query, m_sourceFilter)) {
        const auto used = m_store.lastUsed().constFind(app.path);
        auto *row = new QTreeWidgetItem(
            m_appsTable,
            {app.name, ProgramSources::title(app.source()), app.version.value_or(QString()),
             ProgramsPageModel::sizeText(m_store.sizes(), app.path),
             ProgramsPageModel::lastUseText(
                 used == m_store.lastUsed().constEnd() ? std::nullopt : std::optional<QDateTime>(*used)),
             m_store.developers().value(app.path, QStringLiteral("—"))});
        row->setData(0, Qt::UserRole, app.path);
        row->setData(1, Qt::UserRole, app.isProtected);
        row->setToolTip(0, app.path);
        if (m_selection && *m_selection == app.path)
            current = row;
    }
    if (current)
        m_appsTable->setCurrentItem(current);
    m_uninstall->setEnabled(current && !current->data(1, Qt::UserRole).toBool());
}

void ProgramsContent::rebuildFormulae()
{
    switch (m_store.brew().kind) {
    case ProgramsStore::BrewState::missing:
        m_formulaState->setText(QStringLiteral("Homebrew kurulu değil."));
        break;
    case ProgramsStore::BrewState::unknown:
        m_formulaState->setText(m_store.isTestMode() ? QStringLiteral("Deneme kipinde Homebrew sorulmaz.")
                                                     : QString());
        break;
    case ProgramsStore::BrewState::loading:
        m_formulaState->setText(QStringLiteral("Homebrew soruluyor…"));
        break;
    case ProgramsStore::BrewState::failed:
        m_formulaState->setText(m_store.brew().message);
        break;
    case ProgramsStore::BrewState::ready:
        m_formulaState->setText(QString());
        break;
    }
    const QSignalBlocker blocker(m_formulaeTable);
    m_formulaeTable->clear();
    const auto cellar = m_store.cellarURL();
    for (const BrewFormula &formula : m_store.formulae()) {
        if (!m_query.trimmed().isEmpty() && !formula.name.contains(m_query.trimmed(), Qt::CaseInsensitive))
            continue;
        const QString size =
            cellar ? ProgramsPageModel::sizeText(m_store.sizes(), *cellar + QLatin1Char('/') + formula.name)
                   : QStringLiteral("—");
        new QTreeWidgetItem(m_formulaeTable, {formula.name, formula.versions.join(QStringLiteral(", ")), size,
                                              formula.leaf ? QStringLiteral("Doğrudan kurulu")
                                                           : QStringLiteral("Bağımlılık")});
    }
}

void ProgramsContent::rebuildOrphans()
{
    const QSignalBlocker blocker(m_orphansTable);
    m_orphansTable->clear();
    std::optional<qint64> total;
    int count = 0;
    for (const OrphanGroup &group : m_shownOrphans) {
        const auto size = m_store.orphanSizes().constFind(group.id);
        const std::optional<qint64> bytes =
            size == m_store.orphanSizes().constEnd() ? std::nullopt : std::optional<qint64>(*size);
        auto *row = new QTreeWidgetItem(
            m_orphansTable, {group.id, group.certain ? QStringLiteral("emin") : QStringLiteral("emin değil"),
                             ProgramFormat::bytes(bytes)});
        row->setData(0, Qt::UserRole, group.id);
        row->setToolTip(1, group.reason);
        const bool ticked = m_orphanSelection.contains(group.id);
        row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        for (const LeftoverItem &item : group.items)
            new QTreeWidgetItem(row, {item.path, item.category, QString()});
        if (ticked) {
            ++count;
            if (bytes)
                total = total.value_or(0) + *bytes;
        }
    }
    m_orphanTotal->setText(
        QStringLiteral("%1 grup seçili — %2").arg(count).arg(ProgramFormat::bytes(total.value_or(0))));
    m_moveOrphans->setEnabled(count > 0 && !m_store.orphanScanning());
}

void ProgramsContent::confirmOrphans()
{
    const QSet<QString> chosen = m_orphanSelection;
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("%1 artık grubu Çöp Sepeti'ne taşınsın mı?").arg(chosen.size());
    alert.informativeText = QStringLiteral("Öğeler Çöp Sepeti'nden geri alınabilir.");
    alert.buttons = {QStringLiteral("Çöp Sepeti'ne Taşı"), QStringLiteral("Vazgeç")};
    if (Dialogs::shared().runAlert(alert) != 0)
        return;
    m_store.removeOrphans(chosen);
}

void ProgramsContent::presentSheet()
{
    if (m_sheet)
        m_sheet->deleteLater();
    const ProgramsStore::UninstallPlan plan = *m_store.plan();
    m_sheet = new UninstallSheet(m_store, plan, this);
    m_sheet->setProperty("planPath", plan.id());
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_store.setPlan(std::nullopt);
        if (m_sheet)
            m_sheet->deleteLater();
    });
    updateSheetRunning();
    m_sheet->open();
}

void ProgramsContent::updateSheetRunning()
{
    if (!m_sheet || !m_store.plan())
        return;
    bool running = false;
    for (const RunningApplication &app : Desktop::shared().runningApplications())
        running = running || app.bundlePath == m_store.plan()->app.path;
    m_sheet->setRunning(running);
}
