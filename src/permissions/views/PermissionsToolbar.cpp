#include "permissions/views/PermissionsToolbar.h"

#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/SearchField.h"
#include "ui/Segmented.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

PermissionsToolbar::PermissionsToolbar(QWidget *parent) : WrappingBar(parent)
{
    setObjectName(QStringLiteral("permissionsToolbar"));
    m_segments = new QButtonGroup(this);
    QStringList titles;
    for (const PermView view : PermViewInfo::allCases)
        titles.append(PermViewInfo::title(view));
    m_picker = new Segmented(m_segments, titles);
    m_picker->setObjectName(QStringLiteral("viewPicker"));
    // The picker numbers its buttons by position; the group knows them by view.
    const QList<QAbstractButton *> buttons = m_segments->buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const PermView view = PermViewInfo::allCases.at(size_t(i));
        buttons.at(i)->setObjectName(QStringLiteral("segment_") + PermViewInfo::toString(view));
        m_segments->setId(buttons.at(i), static_cast<int>(view));
    }
    m_picker->setFixedSize(m_picker->sizeHint());
    connect(m_segments, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT viewChosen(static_cast<PermView>(id)); });

    auto *counts = new KitLabel;
    counts->points(11.5).tone(KitLabel::Tone::secondary).singleLine();
    // At its ideal size: beside the stretch a shrinkable text would get no room at all.
    counts->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    counts->setObjectName(QStringLiteral("countsText"));
    m_counts = counts;

    m_filters = new QWidget;
    auto *filters = new QHBoxLayout(m_filters);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(Spacing::s);
    m_apple = new QCheckBox(QStringLiteral("Sistem"));
    m_apple->setObjectName(QStringLiteral("appleFilter"));
    m_apple->setToolTip(QStringLiteral("Sistemin kendi uygulamalarını ve araçlarını da göster"));
    filters->addWidget(m_apple);
    m_search = new SearchField(QStringLiteral("Ara"));
    m_search->setFixedWidth(130);
    filters->addWidget(m_search);
    m_reload = Buttons::standard(QString());
    m_reload->setObjectName(QStringLiteral("reloadButton"));
    m_reload->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), SystemColor::label(), 14));
    m_reload->setToolTip(QStringLiteral("Yeniden oku"));
    filters->addWidget(m_reload);
    m_filters->setFixedSize(m_filters->sizeHint());
    connect(m_apple, &QCheckBox::toggled, this, &PermissionsToolbar::appleToggled);
    connect(m_search, &SearchField::textChanged, this, &PermissionsToolbar::queryEdited);
    connect(m_reload, &QPushButton::clicked, this, &PermissionsToolbar::reloadRequested);

    setPieces({m_picker, m_counts}, m_filters);
}

void PermissionsToolbar::setSystemFilterShown(bool shown)
{
    if (m_apple->isHidden() != shown)
        return;
    m_apple->setVisible(shown);
    m_filters->setFixedSize(m_filters->sizeHint());
    refit();
}

QPushButton *PermissionsToolbar::segment(PermView view) const
{
    return qobject_cast<QPushButton *>(m_segments->button(static_cast<int>(view)));
}

void PermissionsToolbar::setState(PermView view, bool showApple, const QString &query, const QString &counts,
                                  bool loading)
{
    if (QAbstractButton *b = m_segments->button(static_cast<int>(view)); b && !b->isChecked())
        b->setChecked(true);
    if (m_apple->isChecked() != showApple) {
        const QSignalBlocker quiet(m_apple);
        m_apple->setChecked(showApple);
    }
    m_search->setText(query);
    if (m_counts->text() != counts) {
        m_counts->setText(counts);
        m_counts->updateGeometry();
        refit();
    }
    m_reload->setEnabled(!loading);
}
