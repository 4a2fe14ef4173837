#include "permissions/views/PermissionsToolbar.h"

#include "taskmanager/views/SearchField.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Segmented.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

PermissionsToolbar::PermissionsToolbar(QWidget *parent) : QWidget(parent)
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
    m_apple = new QCheckBox(QStringLiteral("Apple"));
    m_apple->setObjectName(QStringLiteral("appleFilter"));
    m_apple->setToolTip(QStringLiteral("Apple uygulamalarını ve sistem araçlarını da göster"));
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

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Spacing::s);
    m_top = new QHBoxLayout;
    m_bottom = new QHBoxLayout;
    rows->addLayout(m_top);
    rows->addLayout(m_bottom);
    arrange(true);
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
        arrange(fitsOnOneRow(width()));
    }
    m_reload->setEnabled(!loading);
}

bool PermissionsToolbar::fitsOnOneRow(int width) const
{
    // The wide row: picker, counts, a space of at least Spacing::s, filters, with the row's
    // spacing between the picker, the counts and the filters.
    const int needed = m_picker->width() + Spacing::s + m_counts->sizeHint().width() + Spacing::s + Spacing::s +
                       m_filters->width();
    return width >= needed;
}

void PermissionsToolbar::arrange(bool wide)
{
    if (wide == m_wide && m_arranged)
        return;
    m_arranged = true;
    m_wide = wide;
    while (m_top->count())
        delete m_top->takeAt(0);
    while (m_bottom->count())
        delete m_bottom->takeAt(0);
    m_top->setSpacing(Spacing::s);
    m_top->addWidget(m_picker);
    m_top->addWidget(m_counts);
    if (wide) {
        m_top->addSpacing(Spacing::s);
        m_top->addStretch(1);
        m_top->addWidget(m_filters);
    } else {
        m_top->addStretch(1);
        m_bottom->addStretch(1);
        m_bottom->addWidget(m_filters);
    }
}

void PermissionsToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(fitsOnOneRow(event->size().width()));
}
