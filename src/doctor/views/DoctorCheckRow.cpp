#include "doctor/views/DoctorCheckRow.h"

#include "doctor/DoctorPageModel.h"
#include "doctor/views/CommandLine_.h"
#include "doctor/views/DoctorText.h"
#include "doctor/views/StatusDot.h"
#include "shared/ProductName.h"
#include "shared/TerminalApp.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

QPushButton *doctorSmallButton(const QString &title, const QString &symbol, QWidget *parent)
{
    QPushButton *button = Buttons::standard(title, parent);
    button->setIcon(Symbols::icon(symbol, SystemColor::label(), 12));
    button->setIconSize(QSize(12, 12));
    button->setFont(KitPaint::font(11));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QPixmap doctorChevron(bool open, qreal dpr)
{
    QPixmap glyph = Symbols::pixmap(QStringLiteral("chevron.right"), SystemColor::tertiaryLabel(), 10, dpr);
    if (!open)
        return glyph;
    QPixmap turned(glyph.size());
    turned.fill(Qt::transparent);
    turned.setDevicePixelRatio(dpr);
    QPainter p(&turned);
    const QSizeF side = glyph.deviceIndependentSize();
    p.translate(side.width() / 2, side.height() / 2);
    p.rotate(90);
    p.translate(-side.width() / 2, -side.height() / 2);
    p.drawPixmap(QPointF(0, 0), glyph);
    return turned;
}

} // namespace

DoctorCheckRow::DoctorCheckRow(const DoctorCheck &check, Actions actions, QWidget *parent)
    : Panel(0, parent), m_check(check), m_actions(std::move(actions)), m_header(new QWidget(this))
{
    setObjectName(QStringLiteral("doctorRow-") + check.id);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    m_dot = new DoctorViews::StatusDot(check.status, m_header);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_icon = new QLabel(m_header);
    m_icon->setFixedWidth(20);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title = new KitLabel(QString(), m_header);
    m_title->points(12.5, QFont::Medium).singleLine();
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_summary = new KitLabel(QString(), m_header);
    m_summary->points(12).singleLine();
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
    m_chevron = new QLabel(m_header);
    m_chevron->setFixedSize(10, 10);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_header->installEventFilter(this);
    m_header->setCursor(Qt::PointingHandCursor);
    addWidget(m_header);
    present(check, false, false);
}

bool DoctorCheckRow::chevronShown() const
{
    return !m_chevron->isHidden();
}

QList<CommandLine_ *> DoctorCheckRow::commandLines() const
{
    return m_body ? m_body->findChildren<CommandLine_ *>() : QList<CommandLine_ *>();
}

void DoctorCheckRow::present(const DoctorCheck &check, bool open, bool deepRunning)
{
    const bool brew = check.id == QLatin1String("brew");
    const bool bodyChanged =
        !m_built || check != m_check || open != m_open || (brew && deepRunning != m_deepRunning);
    m_check = check;
    m_open = open;
    m_deepRunning = deepRunning;
    drawHeader();
    if (bodyChanged)
        buildBody();
    m_built = true;
}

void DoctorCheckRow::drawHeader()
{
    m_dot->setStatus(m_check.status);
    m_icon->setPixmap(
        Symbols::pixmap(m_check.symbol, SystemColor::secondaryLabel(), 13, devicePixelRatioF()));
    m_title->setText(m_check.title);
    m_summary->setText(m_check.summary);
    m_summary->tone(m_check.status == DoctorStatus::pending ? KitLabel::Tone::tertiary
                                                            : KitLabel::Tone::secondary);
    m_chevron->setVisible(DoctorPageModel::showsChevron(m_check));
    m_chevron->setPixmap(doctorChevron(m_open, devicePixelRatioF()));
}

void DoctorCheckRow::buildBody()
{
    delete m_body;
    m_body = nullptr;
    m_linkButton = nullptr;
    m_deepButton = nullptr;
    if (!DoctorPageModel::showsBody(m_check, m_open))
        return;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(12 + 46, 0, 12, 10);
    column->setSpacing(7);

    if (!m_check.why.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *bulb = new QLabel(m_body);
        bulb->setPixmap(Symbols::pixmap(QStringLiteral("lightbulb"), SystemColor::secondaryLabel(), 11.5,
                                        devicePixelRatioF()));
        line->addWidget(bulb, 0, Qt::AlignTop);
        auto *why = new KitLabel(m_check.why, m_body);
        why->points(11.5).tone(KitLabel::Tone::secondary).wrap();
        line->addWidget(why, 1);
        column->addLayout(line);
    }
    for (const QString &detail : std::as_const(m_check.details))
        column->addWidget(new DoctorText(detail, 11, DoctorPageModel::monospacedDetail(detail),
                                         DoctorText::Tone::secondary, m_body));
    if (!m_check.fixes.isEmpty()) {
        auto *caption = new KitLabel(QStringLiteral("Nasıl düzeltilir — ") +
                                         ProductName::dativeOf(TerminalApp::defaultName()) +
                                         QStringLiteral(" yapıştır:"),
                                     m_body);
        caption->points(11, QFont::Medium);
        caption->setContentsMargins(0, 2, 0, 0);
        column->addWidget(caption);
        for (const QString &fix : std::as_const(m_check.fixes))
            column->addWidget(new CommandLine_(
                fix,
                [this, fix] {
                    if (m_actions.copyCommand)
                        m_actions.copyCommand(fix);
                },
                m_body));
    }
    const bool deep = DoctorPageModel::showsDeepButton(m_check);
    if (m_check.link || deep) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        if (m_check.link) {
            const DoctorLink link = *m_check.link;
            m_linkButton = doctorSmallButton(DoctorPageModel::linkButtonText(link),
                                             QStringLiteral("arrow.right.circle"), m_body);
            connect(m_linkButton, &QPushButton::clicked, this, [this, link] {
                if (m_actions.openLink)
                    m_actions.openLink(link);
            });
            buttons->addWidget(m_linkButton);
        }
        if (deep) {
            m_deepButton = doctorSmallButton(DoctorPageModel::deepButtonText(m_deepRunning),
                                             QStringLiteral("stethoscope"), m_body);
            m_deepButton->setToolTip(
                QStringLiteral("brew doctor'u çalıştırır (yalnız okur, bir dakika kadar sürebilir)"));
            m_deepButton->setEnabled(!m_deepRunning);
            connect(m_deepButton, &QPushButton::clicked, this, [this] {
                if (m_actions.runDeep)
                    m_actions.runDeep();
            });
            buttons->addWidget(m_deepButton);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    addWidget(m_body);
}

bool DoctorCheckRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_header->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        Q_EMIT tapped(m_check.id);
        return true;
    }
    return Panel::eventFilter(watched, event);
}

void DoctorCheckRow::changeEvent(QEvent *event)
{
    Panel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        drawHeader();
        if (m_body)
            buildBody();
    }
}
