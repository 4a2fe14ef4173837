#include "programs/views/ProgramsFormulaeTab.h"

#include "programs/ProgramCommands.h"
#include "programs/ProgramsStore.h"
#include "shared/ProductName.h"
#include "shared/TerminalApp.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ProgramsFormulaeTab::ProgramsFormulaeTab(ProgramsStore &store, ProgramsViewState &state,
                                         Pasteboard &pasteboard, QWidget *parent)
    : ProgramsTabFrame(parent), m_store(store), m_state(state), m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("formulaeTab"));
    m_table = addTable(QStringLiteral("formulaeTable"), {QStringLiteral("Formül"), QStringLiteral("Sürüm"),
                                                         QStringLiteral("Boyut"), QStringLiteral("Kurulum")});
    m_table->setIconSize(QSize(11, 11));
    QHeaderView *header = m_table->header();
    header->setMinimumSectionSize(56);
    ProgramsWidgets::sizeColumns(m_table, {220, 110, 80, 100});
    header->setSortIndicator(0, Qt::AscendingOrder);
    // Only the name sorts; a click elsewhere leaves the order and its indicator as they were.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            m_state.formulaAscending = !m_state.formulaAscending;
        refresh();
    });
    connect(m_table, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        m_state.formulaSelection = item->data(0, Qt::UserRole).toString();
        refreshBar();
    });
    m_overlay = new TableOverlay(m_table);
    column()->addWidget(ProgramsWidgets::divider());

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("formulaBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(ProgramsWidgets::barSide, Spacing::s, ProgramsWidgets::barSide, Spacing::s);
    barRow->setSpacing(0);
    m_hint = ProgramsWidgets::text(
        QStringLiteral("Tessaran brew komutlarını kendisi çalıştırmaz; seçince kaldırma komutu gösterilir, ") +
            ProductName::dativeOf(TerminalApp::defaultName()) + QStringLiteral(" yapıştırın."),
        11.5, true);
    m_hint->setObjectName(QStringLiteral("formulaHint"));
    m_hint->wrap();
    barRow->addWidget(m_hint, 1);

    m_chosen = new QWidget;
    auto *chosen = new QHBoxLayout(m_chosen);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->setSpacing(Spacing::s);
    m_label = ProgramsWidgets::text(QString(), 11.5, true);
    m_label->setObjectName(QStringLiteral("formulaLabel"));
    chosen->addWidget(m_label);
    m_command = ProgramsWidgets::text(QString(), 11.5);
    m_command->singleLine();
    m_command->setFont(ProgramsWidgets::monoFont(11.5));
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setObjectName(QStringLiteral("formulaCommand"));
    m_command->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chosen->addWidget(m_command, 1);
    chosen->addSpacing(Spacing::s);
    m_copy = ProgramsWidgets::button(QStringLiteral("Kopyala"));
    m_copy->setObjectName(QStringLiteral("copyFormulaCommand"));
    // Writes the command as drawn.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        ProgramActions::copyStringToPasteboard(m_pasteboard, m_copy->property("command").toString());
    });
    chosen->addWidget(m_copy);
    barRow->addWidget(m_chosen, 1);
    column()->addWidget(bar);
    refresh();
}

void ProgramsFormulaeTab::refresh()
{
    m_rows = ProgramsPageModel::formulaRows(m_store.formulae(), m_state.query, m_state.formulaAscending);
    rebuildTable();
    m_overlay->set(ProgramsPageModel::formulaeOverlay(m_store.brew(), m_rows.isEmpty()));
    refreshBar();
}

void ProgramsFormulaeTab::rebuildTable()
{
    const QSignalBlocker quiet(m_table);
    m_table->header()->setSortIndicator(0,
                                        m_state.formulaAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QStringList ids;
    for (const BrewFormula &formula : m_rows)
        ids << formula.name;
    TableRowSync sync(m_table, ids);
    const auto cellar = m_store.cellarURL();
    const QColor secondary = SystemColor::secondaryLabel();
    for (int i = 0; i < m_rows.size(); ++i) {
        const BrewFormula &formula = m_rows.at(i);
        QTreeWidgetItem *item = sync.item(i);
        if (sync.isNew()) {
            item->setIcon(0, Symbols::icon(QStringLiteral("shippingbox"), SystemColor::orange(), 11));
            item->setFont(0, ProgramsWidgets::monoFont(12.5));
            item->setForeground(1, secondary);
            item->setForeground(2, secondary);
            item->setFont(2, KitPaint::monospacedDigitFont(12));
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(0, formula.name);
        item->setText(1, formula.versions.join(QStringLiteral(", ")));
        item->setText(2, ProgramsPageModel::sizeText(
                             ProgramsPageModel::formulaSize(cellar, m_store.sizes(), formula.name)));
        item->setText(3, formula.leaf ? QStringLiteral("Doğrudan") : QStringLiteral("Bağımlılık"));
        item->setForeground(3, formula.leaf ? SystemColor::label() : secondary);
    }
    sync.finish(m_state.formulaSelection);
}

void ProgramsFormulaeTab::refreshBar()
{
    std::optional<BrewFormula> chosen;
    if (m_state.formulaSelection) {
        for (const BrewFormula &formula : m_store.formulae()) {
            if (formula.name == *m_state.formulaSelection) {
                chosen = formula;
                break;
            }
        }
    }
    m_hint->setVisible(!chosen);
    m_chosen->setVisible(chosen.has_value());
    if (!chosen)
        return;
    const QString command = ProgramCommands::formulaUninstall(chosen->name);
    m_label->setText(chosen->leaf ? QStringLiteral("Kaldırma komutu:")
                                  : QStringLiteral("Başka formüller buna bağlı olabilir:"));
    m_command->setText(command);
    m_command->setToolTip(command);
    m_copy->setProperty("command", command);
}
