#include "programs/views/ProgramsOrphansTab.h"

#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramsStore.h"
#include "programs/views/ProgramsWidgets.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

OrphanGroupRow::OrphanGroupRow(const OrphanGroup &group, const QString &home, std::optional<qint64> size,
                               bool ticked, bool expanded, bool alternate, Workspace &workspace,
                               QWidget *parent)
    : QWidget(parent), m_id(group.id), m_alternate(alternate)
{
    setObjectName(QStringLiteral("orphanRow"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Spacing::s + 2, 2 + 4, Spacing::s + 2, 2 + 4);
    v->setSpacing(4);

    auto *line = new QHBoxLayout;
    line->setSpacing(Spacing::s);
    m_check = new QCheckBox;
    m_check->setChecked(ticked);
    connect(m_check, &QCheckBox::toggled, this, &OrphanGroupRow::tickToggled);
    line->addWidget(m_check);
    m_chevron = ProgramsWidgets::symbolButton(
        expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), QString(), 9);
    m_chevron->setFixedWidth(12 + 4);
    m_chevron->setIcon(
        Symbols::icon(m_chevron->property("symbol").toString(), SystemColor::secondaryLabel(), 9));
    connect(m_chevron, &QPushButton::clicked, this, &OrphanGroupRow::expandToggled);
    line->addWidget(m_chevron);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *id = ProgramsWidgets::text(group.id, 12.5);
    id->setFont(ProgramsWidgets::monoFont(12.5));
    id->cutInMiddle();
    id->setObjectName(QStringLiteral("orphanId"));
    auto *categories = ProgramsWidgets::text(ProgramsPageModel::categoryLine(group), 10.5, true);
    categories->singleLine();
    categories->setObjectName(QStringLiteral("orphanCategories"));
    id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    categories->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(id);
    texts->addWidget(categories);
    line->addLayout(texts, 1);
    line->addSpacing(Spacing::s);
    auto *chip = new Chip(group.certain ? QStringLiteral("Emin") : QStringLiteral("Emin değil"),
                          group.certain ? SystemColor::green() : SystemColor::orange());
    chip->setToolTip(group.reason);
    line->addWidget(chip);
    auto *bytes = ProgramsWidgets::text(ProgramFormat::bytes(size), 11.5, true);
    bytes->tabularDigits();
    bytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bytes->setFixedWidth(70);
    bytes->setObjectName(QStringLiteral("orphanSize"));
    line->addWidget(bytes);
    v->addLayout(line);

    m_details = new QWidget;
    m_details->setObjectName(QStringLiteral("orphanDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(44, 0, 0, 0);
    details->setSpacing(2);
    auto *reason = ProgramsWidgets::text(group.reason, 10.5, true);
    reason->wrap();
    details->addWidget(reason);
    for (const LeftoverItem &item : group.items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        auto *path = ProgramsWidgets::text(ProgramsPageModel::shortPath(item.path, home), 10.5);
        path->setFont(ProgramsWidgets::monoFont(10.5));
        path->cutInMiddle();
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        path->setToolTip(item.path);
        row->addWidget(path, 1);
        auto *reveal = ProgramsWidgets::symbolButton(QStringLiteral("arrow.right.circle"),
                                                     QStringLiteral("Dosya yöneticisinde göster"), 10);
        reveal->setObjectName(QStringLiteral("revealOrphanItem"));
        connect(reveal, &QPushButton::clicked, this,
                [ws = &workspace, p = item.path] { ProgramActions::revealInFinder(*ws, p); });
        row->addWidget(reveal);
        details->addLayout(row);
    }
    m_details->setVisible(expanded);
    v->addWidget(m_details);
}

void OrphanGroupRow::paintEvent(QPaintEvent *)
{
    if (!m_alternate)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(SystemColor::withOpacity(SystemColor::primary(), 0.035));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

ProgramsOrphansTab::ProgramsOrphansTab(ProgramsStore &store, ProgramsViewState &state, Workspace &workspace,
                                       Dialogs &dialogs, QWidget *parent)
    : Panel(0, parent), m_store(store), m_state(state), m_workspace(workspace), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("orphansTab"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body()->setContentsMargins(1, 1, 1, 1); // keeps the hairline border clear of the rows

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Spacing::m, Spacing::s + 2, Spacing::m, Spacing::s + 2);
    headerRow->setSpacing(Spacing::s);
    headerRow->addWidget(ProgramsWidgets::symbol(QStringLiteral("sparkle.magnifyingglass"),
                                                 SystemColor::secondaryLabel(), 14, header),
                         0, Qt::AlignVCenter);
    auto *about = ProgramsWidgets::text(
        QStringLiteral(
            "Kaldırılmış uygulamalardan kalan klasörler (uygulama kimliği artık kurulu değil). "
            "Sistem bileşenleri hiç listelenmez; emin olunmayanlar seçili gelmez."),
        11.5, true);
    about->wrap();
    headerRow->addWidget(about, 1);
    addWidget(header);
    addWidget(ProgramsWidgets::divider());

    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("orphansArea"));
    auto *scanning = new QWidget;
    auto *scanningRow = new QHBoxLayout(scanning);
    scanningRow->addStretch(1);
    scanningRow->addWidget(new ProgramsSpinner);
    auto *scanningText = ProgramsWidgets::text(QStringLiteral("Taranıyor…"), 12);
    scanningText->setObjectName(QStringLiteral("orphansScanning"));
    scanningRow->addWidget(scanningText);
    scanningRow->addStretch(1);
    m_area->addWidget(scanning);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(Spacing::s);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        ProgramsWidgets::symbol(QStringLiteral("checkmark.seal"), SystemColor::green(), 28, empty), 0,
        Qt::AlignHCenter);
    m_emptyText = ProgramsWidgets::text(QString(), 12.5, true);
    m_emptyText->setObjectName(QStringLiteral("orphansEmpty"));
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_area->addWidget(empty);

    m_scroll = new QScrollArea;
    ScrollStyle::setUpPage(m_scroll, Qt::ScrollBarAsNeeded);
    m_listHolder = new QWidget;
    m_listHolder->setObjectName(QStringLiteral("orphansList"));
    m_list = new QVBoxLayout(m_listHolder);
    m_list->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, Spacing::s);
    m_list->setSpacing(0);
    m_list->addStretch(1);
    m_scroll->setWidget(m_listHolder);
    m_listHolder->setAutoFillBackground(false); // the panel shows through
    m_area->addWidget(m_scroll);
    addWidget(m_area, 1);
    addWidget(ProgramsWidgets::divider());

    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(ProgramsWidgets::barSide, Spacing::s, ProgramsWidgets::barSide, Spacing::s);
    barRow->setSpacing(Spacing::s);
    m_barText = ProgramsWidgets::text(QString(), 11.5, true);
    m_barText->tabularDigits();
    m_barText->setObjectName(QStringLiteral("orphanTotal"));
    barRow->addWidget(m_barText);
    barRow->addStretch(1);
    m_none = ProgramsWidgets::button(QStringLiteral("Hiçbiri"));
    m_none->setObjectName(QStringLiteral("orphansNone"));
    connect(m_none, &QPushButton::clicked, this, [this] {
        m_state.orphanSelection.clear();
        refresh();
    });
    barRow->addWidget(m_none);
    m_move = ProgramsWidgets::button(QStringLiteral("Çöp Sepeti'ne Taşı…"));
    m_move->setObjectName(QStringLiteral("moveOrphans"));
    connect(m_move, &QPushButton::clicked, this, &ProgramsOrphansTab::confirm);
    barRow->addWidget(m_move);
    addWidget(bar);
    refresh();
}

QList<OrphanGroupRow *> ProgramsOrphansTab::rows() const
{
    return m_listHolder->findChildren<OrphanGroupRow *>(Qt::FindDirectChildrenOnly);
}

void ProgramsOrphansTab::refresh()
{
    if (m_store.orphanScanning()) {
        m_area->setCurrentIndex(0);
    } else if (m_store.orphans().isEmpty()) {
        m_emptyText->setText(m_store.orphansScanned() ? QStringLiteral("Sahipsiz artık bulunmadı")
                                                      : QStringLiteral("Taramak için yenileyin"));
        m_area->setCurrentIndex(1);
    } else {
        m_area->setCurrentIndex(2);
    }
    rebuildList();
    refreshBar();
}

void ProgramsOrphansTab::rebuildList()
{
    // Rows are built again only when something they show changed.
    if (m_shown == m_store.orphans() && m_shownSizes == m_store.orphanSizes() &&
        m_shownSelection == m_state.orphanSelection && m_shownExpanded == m_state.orphanExpanded)
        return;
    m_shownSelection = m_state.orphanSelection;
    m_shownExpanded = m_state.orphanExpanded;
    m_shown = m_store.orphans();
    m_shownSizes = m_store.orphanSizes();
    for (OrphanGroupRow *row : rows())
        delete row;
    int index = 0;
    for (const OrphanGroup &group : m_shown) {
        const auto size = m_store.orphanSizes().constFind(group.id);
        auto *row = new OrphanGroupRow(
            group, m_store.roots().home,
            size == m_store.orphanSizes().constEnd() ? std::nullopt : std::optional<qint64>(*size),
            m_state.orphanSelection.contains(group.id), m_state.orphanExpanded.contains(group.id),
            index % 2 == 1, m_workspace, m_listHolder);
        connect(row, &OrphanGroupRow::tickToggled, this, [this, id = group.id](bool on) {
            if (on)
                m_state.orphanSelection.insert(id);
            else
                m_state.orphanSelection.remove(id);
            m_shownSelection = m_state.orphanSelection; // the box already shows it
            refreshBar();
        });
        connect(row, &OrphanGroupRow::expandToggled, this, [this, id = group.id] {
            if (!m_state.orphanExpanded.remove(id))
                m_state.orphanExpanded.insert(id);
            // After the click is handled: the row that sent it is replaced.
            QMetaObject::invokeMethod(this, &ProgramsOrphansTab::refresh, Qt::QueuedConnection);
        });
        m_list->insertWidget(index, row);
        ++index;
    }
}

void ProgramsOrphansTab::refreshBar()
{
    const qint64 bytes = ProgramsPageModel::selectedOrphanBytes(m_store.orphans(), m_store.orphanSizes(),
                                                                m_state.orphanSelection);
    m_barText->setText(ProgramsPageModel::orphanBarText(m_state.orphanSelection.size(), bytes));
    m_none->setEnabled(!m_state.orphanSelection.isEmpty());
    m_move->setEnabled(!m_state.orphanSelection.isEmpty());
}

namespace {

using PoMoveAnswer = ProgramsOrphansTab::MoveAnswer;
constexpr AlertChoice<PoMoveAnswer> poMoveButtons[] = {
    {PoMoveAnswer::moveToTrash, "Çöp Sepeti'ne Taşı"},
    {PoMoveAnswer::cancel, "Vazgeç"},
};

} // namespace

void ProgramsOrphansTab::confirm()
{
    const QSet<QString> chosen = m_state.orphanSelection;
    const qint64 bytes =
        ProgramsPageModel::selectedOrphanBytes(m_store.orphans(), m_store.orphanSizes(), chosen);
    Dialogs::Alert alert;
    alert.messageText =
        QString::number(chosen.size()) + QStringLiteral(" uygulamanın artıkları Çöp Sepeti'ne taşınsın mı?");
    alert.informativeText =
        ProgramFormat::bytes(bytes) + QStringLiteral(" · Silinmez; Çöp Sepeti'nden geri alınabilir.");
    alert.window = this;
    if (AlertChoices::ask(m_dialogs, alert, poMoveButtons, PoMoveAnswer::cancel) != PoMoveAnswer::moveToTrash)
        return;
    m_store.removeOrphans(chosen);
}
