#include "doctor/views/CommandLine_.h"

#include "doctor/views/DoctorText.h"
#include "platform/Dispatch.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

CommandLine_::CommandLine_(QString command, std::function<void()> copy, QWidget *parent)
    : QWidget(parent), m_command(std::move(command)), m_copy(std::move(copy)), m_button(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    auto *text = new DoctorText(m_command, 11, true, DoctorText::Tone::primary, this);
    row->addWidget(text, 1, Qt::AlignVCenter);
    m_button->setAutoRaise(true);
    m_button->setToolTip(QStringLiteral("Kopyala"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIconSize(QSize(13, 13));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_copy)
            m_copy();
        setCopied(true);
        const quint64 copy = ++m_copies;
        // Only the latest copy's timer turns the checkmark back.
        Dispatch::mainAfter(this, 1.2, [this, copy] {
            if (copy == m_copies)
                setCopied(false);
        });
    });
    setCopied(false);
}

QString CommandLine_::buttonSymbol() const
{
    return m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

void CommandLine_::setCopied(bool copied)
{
    m_copied = copied;
    m_button->setIcon(Symbols::icon(buttonSymbol(), SystemColor::secondaryLabel(), 13));
}

void CommandLine_::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::roundedRect(QRectF(rect()), 6),
               SystemColor::withOpacity(SystemColor::primary(), 0.06));
}

void CommandLine_::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        setCopied(m_copied);
}
