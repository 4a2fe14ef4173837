#include "programs/views/ProgramsTabBar.h"

#include "programs/views/ProgramsWidgets.h"
#include "ui/PopUpButton.h"
#include "ui/SearchField.h"
#include "ui/Segmented.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

const ProgramsTab kTabs[] = {ProgramsTab::apps, ProgramsTab::formulae, ProgramsTab::orphans};

QString tabTitle(ProgramsTab tab)
{
    switch (tab) {
    case ProgramsTab::apps:
        return QStringLiteral("Uygulamalar");
    case ProgramsTab::formulae:
        return QStringLiteral("Homebrew formülleri");
    case ProgramsTab::orphans:
        break;
    }
    return QStringLiteral("Artıkları bul");
}

} // namespace

ProgramsTabBar::ProgramsTabBar(QWidget *parent) : WrappingBar(parent)
{
    setObjectName(QStringLiteral("programsTabBar"));
    m_segments = new QButtonGroup(this);
    QStringList titles;
    for (ProgramsTab tab : kTabs)
        titles << tabTitle(tab);
    m_picker = new Segmented(m_segments, titles);
    m_picker->setObjectName(QStringLiteral("tabPicker"));
    for (ProgramsTab tab : kTabs)
        m_segments->button(int(tab))->setObjectName(QStringLiteral("tab-") + ProgramsTabs::rawValue(tab));
    m_picker->setFixedSize(m_picker->sizeHint());
    connect(m_segments, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT tabChosen(ProgramsTab(id)); });

    m_controls = new QWidget;
    m_controls->setObjectName(QStringLiteral("tabControls"));
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(Spacing::s);
    m_source = new PopUpButton;
    m_source->setObjectName(QStringLiteral("sourceFilter"));
    m_source->addItem(QStringLiteral("Tüm kaynaklar"));
    m_source->insertSeparator(1);
    for (ProgramSource source : ProgramSources::all())
        m_source->addItem(ProgramSources::title(source), int(source));
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_source->itemData(index);
        Q_EMIT sourceChosen(data.isValid() ? std::optional<ProgramSource>(ProgramSource(data.toInt()))
                                           : std::nullopt);
    });
    controls->addWidget(m_source);
    m_search = new SearchField(QStringLiteral("Ara"));
    m_search->setFixedWidth(160);
    connect(m_search, &SearchField::textChanged, this, &ProgramsTabBar::queryEdited);
    controls->addWidget(m_search);
    m_rescan = ProgramsWidgets::button(QString());
    m_rescan->setObjectName(QStringLiteral("rescan"));
    m_rescan->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), SystemColor::label(), 14));
    m_rescan->setToolTip(QStringLiteral("Yeniden tara"));
    connect(m_rescan, &QPushButton::clicked, this, &ProgramsTabBar::rescanRequested);
    controls->addWidget(m_rescan);

    // The wide row keeps a space of Spacing::s free besides its spacing.
    setPieces({m_picker}, m_controls, Spacing::s);
}

QPushButton *ProgramsTabBar::segment(ProgramsTab tab) const
{
    return qobject_cast<QPushButton *>(m_segments->button(int(tab)));
}

void ProgramsTabBar::setState(ProgramsTab tab, std::optional<ProgramSource> source, const QString &query,
                              bool rescanEnabled)
{
    if (QAbstractButton *b = m_segments->button(int(tab)); b && !b->isChecked())
        b->setChecked(true);
    const int index = source ? m_source->findData(int(*source)) : 0;
    if (m_source->currentIndex() != index) {
        const QSignalBlocker quiet(m_source);
        m_source->setCurrentIndex(index);
    }
    m_search->setText(query);
    m_rescan->setEnabled(rescanEnabled);
    const bool showSource = tab == ProgramsTab::apps;
    const bool showSearch = tab != ProgramsTab::orphans;
    if (m_source->isVisibleTo(m_controls) != showSource || m_search->isVisibleTo(m_controls) != showSearch) {
        m_source->setVisible(showSource);
        m_search->setVisible(showSearch);
        m_controls->setFixedSize(m_controls->sizeHint());
        refit();
    }
}
