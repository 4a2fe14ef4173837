#include "doctor/views/DoctorContent.h"

#include "doctor/DoctorStore.h"
#include "doctor/views/DoctorCheckRow.h"
#include "doctor/views/DoctorLabelStyle.h"
#include "doctor/views/DoctorText.h"
#include "doctor/views/StatusDot.h"
#include "env/EnvTab.h"
#include "platform/Pasteboard.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Panel.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The verdict's circle: the colour at 0.15 behind a spinner or the verdict symbol.
class DoctorBadge : public QWidget
{
public:
    explicit DoctorBadge(QWidget *parent) : QWidget(parent) { setFixedSize(44, 44); }
    void setLook(const QColor &color, const QString &symbol, bool spinning)
    {
        m_color = color;
        m_symbol = spinning ? QString() : symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColor::withOpacity(m_color, 0.15));
        p.drawEllipse(QRectF(rect()));
        if (m_symbol.isEmpty())
            return;
        const qreal side = 18;
        QPixmap glyph = Symbols::pixmap(m_symbol, m_color, side, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - side) / 2, (height() - side) / 2), glyph);
        // The symbol in bold: a second pass a hair to the right.
        p.drawPixmap(QPointF((width() - side) / 2 + 0.6, (height() - side) / 2), glyph);
    }

private:
    QColor m_color;
    QString m_symbol;
};

QToolButton *doctorHeaderButton(const QString &name, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

const QString kRerunTitle = QStringLiteral("Yeniden Kontrol Et");
const QString kRerunSymbol = QStringLiteral("arrow.clockwise");
const QString kCopyTitle = QStringLiteral("Markdown Kopyala");
const QString kCopySymbol = QStringLiteral("doc.on.doc");

} // namespace

DoctorContent::DoctorContent(DoctorStore &store, Pasteboard &pasteboard,
                             std::function<void(const QString &page)> showPage, QWidget *parent)
    : QWidget(parent), m_store(store), m_pasteboard(pasteboard), m_showPage(std::move(showPage)),
      m_seenChecks(store.checks())
{
    setObjectName(QStringLiteral("doctorContent"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(Spacing::m);

    auto *headerPanel = new Panel(18, this);
    headerPanel->addWidget(buildHeader());
    page->addWidget(headerPanel);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("doctorList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollStyle::apply(scroll); // the thin bars of every page
    m_list = new QWidget(scroll);
    m_list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(Spacing::s);
    DoctorCheckRow::Actions actions{
        [this](const QString &command) { copyCommand(command); },
        [this](DoctorLink link) { openLink(link); },
        [this] { m_store.runDeep(); },
    };
    for (const DoctorCheck &check : m_store.checks()) {
        auto *row = new DoctorCheckRow(check, actions, m_list);
        connect(row, &DoctorCheckRow::tapped, this, [this](const QString &id) { toggleRow(id); });
        m_rows.insert(check.id, row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(m_list);
    page->addWidget(scroll, 1);

    m_messageLine = new QWidget(this);
    m_messageLine->setObjectName(QStringLiteral("doctorMessage"));
    m_messageRow = new QHBoxLayout(m_messageLine);
    m_messageRow->setContentsMargins(0, 0, 0, 0);
    m_messageRow->setSpacing(Spacing::s);
    auto *info = new QLabel(m_messageLine);
    info->setObjectName(QStringLiteral("doctorMessageIcon"));
    m_messageRow->addWidget(info, 0, Qt::AlignVCenter);
    m_message = new DoctorText(QString(), 11.5, false, DoctorText::Tone::primary, m_messageLine);
    m_messageRow->addWidget(m_message, 1, Qt::AlignVCenter);
    m_messageClose = new QToolButton(m_messageLine);
    m_messageClose->setAutoRaise(true);
    m_messageClose->setToolTip(QStringLiteral("Kapat"));
    m_messageClose->setIconSize(QSize(11, 11));
    connect(m_messageClose, &QToolButton::clicked, this, [this] { m_store.setMessage(std::nullopt); });
    m_messageRow->addWidget(m_messageClose, 0, Qt::AlignVCenter);
    page->addWidget(m_messageLine);

    connect(&m_store, &DoctorStore::changed, this, [this] { storeChanged(); });
    redraw();
}

QWidget *DoctorContent::buildHeader()
{
    m_headerBox = new QWidget(this);
    m_headerBox->setObjectName(QStringLiteral("doctorHeader"));
    // The header takes the width it is given and picks its arrangement from it.
    m_headerBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_headerBox->installEventFilter(this);
    m_headerGrid = new QGridLayout(m_headerBox);
    m_headerGrid->setContentsMargins(0, 0, 0, 0);
    m_headerGrid->setHorizontalSpacing(16);
    m_headerGrid->setVerticalSpacing(Spacing::s + 4);

    m_statusBlock = new QWidget(m_headerBox);
    auto *status = new QHBoxLayout(m_statusBlock);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(16);
    m_badge = new DoctorBadge(m_statusBlock);
    m_badgeSpinner = new DoctorSpinner(18, m_badge);
    m_badgeSpinner->move(13, 13);
    status->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new KitLabel(QStringLiteral("Geliştirme ortamım hazır mı?"), m_statusBlock);
    title->points(14, QFont::DemiBold).singleLine();
    // The block's ideal width is what the arrangement is chosen by; narrower, the lines cut.
    const QSizePolicy ideal(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title->setSizePolicy(ideal);
    texts->addWidget(title);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(6);
    m_total = new KitLabel(QString(), m_statusBlock);
    m_total->points(12).tone(KitLabel::Tone::secondary).singleLine();
    m_total->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chipRow->addWidget(m_total, 0, Qt::AlignVCenter);
    m_chipRow->addStretch(1);
    texts->addLayout(m_chipRow);
    m_statusLine = new KitLabel(QString(), m_statusBlock);
    m_statusLine->setObjectName(QStringLiteral("doctorStatusLine"));
    m_statusLine->points(11).tone(KitLabel::Tone::secondary).singleLine();
    m_statusLine->setSizePolicy(ideal);
    texts->addWidget(m_statusLine);
    status->addLayout(texts, 1);

    m_buttons = new QWidget(m_headerBox);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(Spacing::s);
    m_rerun =
        doctorHeaderButton(QStringLiteral("doctorRerun"), QStringLiteral("Yeniden kontrol et"), m_buttons);
    m_copy = doctorHeaderButton(QStringLiteral("doctorCopyMarkdown"),
                                QStringLiteral("Sonucu Markdown olarak kopyala"), m_buttons);
    buttons->addWidget(m_rerun);
    buttons->addWidget(m_copy);
    connect(m_rerun, &QToolButton::clicked, this, [this] { m_store.run(); });
    connect(m_copy, &QToolButton::clicked, this, [this] { copyMarkdown(); });

    // The two widths the arrangement is chosen by.
    for (bool iconOnly : {true, false}) {
        DoctorLabelStyle{iconOnly}.apply(*m_rerun, kRerunTitle, kRerunSymbol);
        DoctorLabelStyle{iconOnly}.apply(*m_copy, kCopyTitle, kCopySymbol);
        (iconOnly ? m_iconButtonsWidth : m_textButtonsWidth) = m_buttons->sizeHint().width();
    }
    m_headerGrid->addWidget(m_statusBlock, 0, 0);
    m_headerGrid->setColumnMinimumWidth(1, 8);
    m_headerGrid->setColumnStretch(1, 1);
    m_headerGrid->addWidget(m_buttons, 0, 2, Qt::AlignVCenter);
    return m_headerBox;
}

void DoctorContent::arrange()
{
    const int available = m_headerBox->width();
    if (available <= 0)
        return;
    const DoctorPageModel::Arrangement next = DoctorPageModel::arrangement(
        available, m_statusBlock->sizeHint().width(), m_textButtonsWidth, m_iconButtonsWidth);
    if (next == m_arrangement && m_headerGrid->indexOf(m_buttons) >= 0)
        return;
    m_arrangement = next;
    const bool iconOnly = next == DoctorPageModel::Arrangement::iconsOnly;
    DoctorLabelStyle{iconOnly}.apply(*m_rerun, kRerunTitle, kRerunSymbol);
    DoctorLabelStyle{iconOnly}.apply(*m_copy, kCopyTitle, kCopySymbol);
    m_headerGrid->removeWidget(m_statusBlock);
    m_headerGrid->removeWidget(m_buttons);
    if (next == DoctorPageModel::Arrangement::stacked) {
        m_headerGrid->setColumnMinimumWidth(1, 0);
        m_headerGrid->addWidget(m_statusBlock, 0, 0, 1, 3);
        m_headerGrid->addWidget(m_buttons, 1, 0, 1, 3, Qt::AlignLeft);
    } else {
        m_headerGrid->setColumnMinimumWidth(1, 8);
        m_headerGrid->addWidget(m_statusBlock, 0, 0);
        m_headerGrid->addWidget(m_buttons, 0, 2, Qt::AlignVCenter);
    }
}

bool DoctorContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headerBox && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void DoctorContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void DoctorContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refreshIfStale();
}

void DoctorContent::storeChanged()
{
    // Only a change of the list opens rows, never the list the page was shown with.
    if (m_store.checks() != m_seenChecks) {
        m_seenChecks = m_store.checks();
        DoctorPageModel::autoOpen(m_seenChecks, m_userToggled, m_expanded);
    }
    redraw();
}

void DoctorContent::redraw()
{
    const QList<DoctorCheck> &checks = m_store.checks();
    const DoctorSummary::Counts counts = DoctorSummary::counts(checks);
    const bool running = m_store.running();

    const bool spinning = DoctorPageModel::badgeSpins(running, counts);
    const DoctorPageModel::Verdict look = DoctorPageModel::verdict(counts);
    static_cast<DoctorBadge *>(m_badge)->setLook(doctorTintColor(look.tint), look.symbol, spinning);
    m_badgeSpinner->setVisible(spinning);

    m_total->setText(DoctorPageModel::totalText(int(checks.size())));
    const QList<DoctorPageModel::ChipLook> looks = DoctorPageModel::chips(counts);
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const DoctorPageModel::ChipLook &look : looks) {
        auto *chip = new Chip(look.text, doctorTintColor(look.tint), QString(), m_statusBlock);
        m_chips.append(chip);
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip, 0, Qt::AlignVCenter);
    }
    m_statusLine->setText(
        DoctorPageModel::statusLine(running, counts, m_store.lastRun(), QDateTime::currentDateTime()));
    m_rerun->setEnabled(!running);
    m_copy->setEnabled(!running);

    for (const DoctorCheck &check : checks)
        if (DoctorCheckRow *row = m_rows.value(check.id))
            row->present(check, m_expanded.contains(check.id), m_store.deepRunning());

    const std::optional<QString> &message = m_store.message();
    m_messageLine->setVisible(message.has_value());
    m_message->setText(message.value_or(QString()));
    if (auto *icon = m_messageLine->findChild<QLabel *>(QStringLiteral("doctorMessageIcon")))
        icon->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 12,
                                        devicePixelRatioF()));
    m_messageClose->setIcon(Symbols::icon(QStringLiteral("xmark"), SystemColor::secondaryLabel(), 11));
    arrange();
}

bool DoctorContent::badgeSpinning() const
{
    return DoctorPageModel::badgeSpins(m_store.running(), DoctorSummary::counts(m_store.checks()));
}

DoctorPageModel::Verdict DoctorContent::verdict() const
{
    return DoctorPageModel::verdict(DoctorSummary::counts(m_store.checks()));
}

QString DoctorContent::totalText() const
{
    return m_total->text();
}

QStringList DoctorContent::chipTexts() const
{
    QStringList texts;
    for (const Chip *chip : m_chips)
        texts << chip->text();
    return texts;
}

QString DoctorContent::statusLine() const
{
    return m_statusLine->text();
}

QString DoctorContent::messageText() const
{
    return m_messageLine->isHidden() ? QString() : m_message->text();
}

void DoctorContent::toggleRow(const QString &id)
{
    for (const DoctorCheck &check : m_store.checks()) {
        if (check.id != id)
            continue;
        if (DoctorPageModel::toggle(check, m_expanded, m_userToggled))
            redraw();
        return;
    }
}

void DoctorContent::openLink(DoctorLink link)
{
    const DoctorPageModel::LinkTarget target = DoctorPageModel::linkTarget(link);
    // Asked before the switch: the environment page takes the request as it is built.
    if (target.tab)
        EnvTabRequest::setPending(target.tab);
    if (m_showPage)
        m_showPage(target.page);
}

void DoctorContent::copyCommand(const QString &command)
{
    m_pasteboard.clearContents();
    m_pasteboard.setString(command);
    m_store.setMessage(DoctorPageModel::copiedMessage(command));
}

void DoctorContent::copyMarkdown()
{
    const QString report = m_store.markdown();
    m_pasteboard.clearContents();
    m_pasteboard.setString(report);
    m_store.setMessage(DoctorPageModel::markdownCopiedMessage());
}
