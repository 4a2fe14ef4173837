#include "contextmenu/views/ExtensionStatusCard.h"

#include "contextmenu/ContextMenuPageModel.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/PanelParts.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString rowSymbol(ActionsState state)
{
    switch (state) {
    case ActionsState::registered:
        return QStringLiteral("checkmark.circle.fill");
    case ActionsState::stale:
        return QStringLiteral("exclamationmark.circle");
    case ActionsState::notRegistered:
        break;
    }
    return QStringLiteral("circle");
}

QColor rowColor(ActionsState state)
{
    switch (state) {
    case ActionsState::registered:
        return SystemColor::green();
    case ActionsState::stale:
        return SystemColor::orange();
    case ActionsState::notRegistered:
        break;
    }
    return SystemColor::secondaryLabel();
}

} // namespace

ExtensionStatusCard::ExtensionStatusCard(ContextMenuStore &store, QWidget *parent)
    : Panel(18, parent), m_store(store), m_icon(new QLabel), m_title(new KitLabel), m_detail(new KitLabel),
      m_channel(new KitLabel), m_rowsLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("contextmenu.status"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_icon->setFixedWidth(28);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->points(13, QFont::DemiBold);
    m_detail->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    m_title->setObjectName(QStringLiteral("contextmenu.status.title"));
    m_detail->setObjectName(QStringLiteral("contextmenu.status.detail"));
    m_channel->points(11.5).colorFn([] { return SystemColor::orange(); }).wrap();
    m_channel->setObjectName(QStringLiteral("contextmenu.status.channel"));
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addWidget(m_channel);
    m_rowsLayout->setContentsMargins(0, 4, 0, 0);
    m_rowsLayout->setSpacing(3);
    texts->addLayout(m_rowsLayout);
    row->addLayout(texts, 1);
    row->addSpacing(Spacing::s);
    body()->addLayout(row);
    connect(&m_store, &ContextMenuStore::changed, this, &ExtensionStatusCard::refresh);
    refresh();
}

QString ExtensionStatusCard::titleText() const
{
    return m_title->text();
}

QString ExtensionStatusCard::detailText() const
{
    return m_detail->text();
}

QString ExtensionStatusCard::channelText() const
{
    return m_channel->isHidden() ? QString() : m_channel->text();
}

QStringList ExtensionStatusCard::rowTexts() const
{
    return m_rowKey;
}

void ExtensionStatusCard::refresh()
{
    const ContextMenuPageModel::StatusCard card = ContextMenuPageModel::statusCard(
        m_store.extensionState(), m_store.fileManagers(), m_store.config().enabled);
    m_icon->setPixmap(Symbols::pixmap(
        card.ok ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("puzzlepiece.extension.fill"),
        card.ok ? SystemColor::green() : SystemColor::orange(), 22, devicePixelRatioF()));
    m_title->setText(card.title);
    m_detail->setText(card.detail);
    // A second copy: the file managers' commands go to the first, whatever this card says.
    m_channel->setText(m_store.channelProblem());
    m_channel->setHidden(m_store.channelProblem().isEmpty());
    if (!m_store.channelProblem().isEmpty())
        m_icon->setPixmap(Symbols::pixmap(QStringLiteral("puzzlepiece.extension.fill"), SystemColor::orange(), 22,
                                          devicePixelRatioF()));

    QStringList rowKey;
    QStringList wheres;
    for (const ContextMenuPageModel::StatusCard::Row &r : card.rows) {
        rowKey.append(r.title + QLatin1Char('\t') + r.state);
        wheres.append(r.where + (r.settings ? QStringLiteral("!") : QString()));
    }
    if (rowKey != m_rowKey || wheres != m_rowWheres || !m_rows) {
        m_rowKey = rowKey;
        m_rowWheres = wheres;
        delete m_rows;
        m_rows = new QWidget;
        m_rows->setObjectName(QStringLiteral("contextmenu.status.rows"));
        auto *lines = new QVBoxLayout(m_rows);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        for (const ContextMenuPageModel::StatusCard::Row &r : card.rows) {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            auto *mark = new QLabel;
            mark->setPixmap(Symbols::pixmap(rowSymbol(r.tone), rowColor(r.tone), 12, devicePixelRatioF()));
            line->addWidget(mark, 0, Qt::AlignVCenter);
            auto *name = new KitLabel(r.title);
            name->points(11.5, QFont::Medium);
            line->addWidget(name, 0, Qt::AlignVCenter);
            auto *state = new KitLabel(r.state);
            state->points(11.5).tone(KitLabel::Tone::secondary);
            line->addWidget(state, 1, Qt::AlignVCenter);
            if (r.settings) {
                QPushButton *settings = Buttons::standard(QStringLiteral("Uzantı Ayarları"));
                settings->setObjectName(QStringLiteral("contextmenu.status.settings"));
                settings->setToolTip(r.title + QStringLiteral(" eylemlerini açıp kapatmak için"));
                connect(settings, &QPushButton::clicked, this,
                        [this, format = r.format] { m_store.openActionSettings(format); });
                line->addWidget(settings, 0, Qt::AlignVCenter);
            }
            lines->addLayout(line);
            if (!r.where.isEmpty()) {
                // Under the name: where that file manager keeps its switches.
                auto *where = new KitLabel(r.where);
                where->setObjectName(QStringLiteral("contextmenu.status.where"));
                where->points(10.5).tone(KitLabel::Tone::secondary).wrap();
                where->setContentsMargins(18, 0, 0, 0);
                lines->addWidget(where);
            }
        }
        // Into the card before it is shown: shown without a parent it would be a window of its own.
        m_rowsLayout->addWidget(m_rows);
        m_rows->setVisible(!card.rows.isEmpty());
    }

    const QString key = card.button + (card.prominent ? QStringLiteral("!") : QString());
    if (key != m_buttonKey) {
        m_buttonKey = key;
        // It may be the very button whose signal brought us here.
        PanelParts::retireLater(m_button);
        m_button = card.prominent ? Buttons::prominent(card.button) : Buttons::standard(card.button);
        m_button->setObjectName(QStringLiteral("contextmenu.status.button"));
        static_cast<QHBoxLayout *>(body()->itemAt(0)->layout())->addWidget(m_button, 0, Qt::AlignVCenter);
        connect(m_button, &QPushButton::clicked, this, [this] { m_store.registerExtension(); });
    }
    m_button->setEnabled(card.buttonEnabled);
}
