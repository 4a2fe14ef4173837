#include "ui/ShortcutRecorder.h"

#include "app/KeyNames.h"
#include "app/Shortcut.h"
#include "app/ShortcutStore.h"
#include "platform/KeyCodes.h"
#include "ui/KeyCaps.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

RecorderField::RecorderField(bool small, QWidget *parent)
    : QAbstractButton(parent), m_small(small), m_caps(new KeyCaps({}, small, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_caps->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caps->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RecorderField::showText(const QString &text, bool capturing)
{
    m_showCaps = false;
    m_capturing = capturing;
    setText(text);
    setFont(KitPaint::font(m_small ? 10.5 : 12, capturing ? QFont::Medium : QFont::Normal));
    m_caps->hide();
    updateGeometry();
    update();
}

void RecorderField::showCaps(const QStringList &keys)
{
    m_showCaps = true;
    m_capturing = false;
    setText(QString());
    m_caps->setKeys(keys);
    m_caps->resize(m_caps->sizeHint());
    m_caps->move(0, 0);
    m_caps->show();
    updateGeometry();
    update();
}

QSize RecorderField::sizeHint() const
{
    if (m_showCaps)
        return m_caps->sizeHint();
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 14 + 2, std::max(m_small ? 20 : 24, fm.height())};
}

void RecorderField::paintEvent(QPaintEvent *)
{
    if (m_showCaps)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_capturing) {
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(SystemColor::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPaint::roundedRect(r, 5));
        p.setPen(SystemColor::accent());
    } else {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPen pen(SystemColor::withOpacity(SystemColor::secondaryLabel(), 0.4), 1);
        pen.setDashPattern({3, 2});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPaint::roundedRect(r, 5));
        p.setPen(SystemColor::secondaryLabel());
    }
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

ShortcutRecorder::ShortcutRecorder(const QString &id, ShortcutStore &store, bool small, QWidget *parent)
    : QWidget(parent), m_id(id), m_store(&store), m_small(small)
{
    setObjectName(QStringLiteral("recorder.") + id);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    m_field = new RecorderField(small);
    m_field->setObjectName(QStringLiteral("recorderField"));
    connect(m_field, &QAbstractButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    h->addWidget(m_field, 0, Qt::AlignVCenter);
    m_reset = new QToolButton;
    m_reset->setObjectName(QStringLiteral("recorderReset"));
    m_reset->setAutoRaise(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setToolTip(QStringLiteral("Varsayılana dön"));
    m_reset->setIcon(
        Symbols::icon(QStringLiteral("arrow.uturn.backward.circle.fill"), SystemColor::tertiaryLabel(), 11));
    m_reset->setIconSize(QSize(11, 11));
    m_reset->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 1px; }"));
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->set(ShortcutStore::defaultShortcut(m_id), m_id);
    });
    h->addWidget(m_reset, 0, Qt::AlignVCenter);
    connect(&store, &ShortcutStore::customChanged, this, &ShortcutRecorder::refresh);
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    stopRecording();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_hint.reset();
    if (m_store && !m_store->recording())
        m_store->setRecording(true);
    const QPointer<ShortcutRecorder> self(this);
    m_monitor = KeyDownMonitor::add(
        [self](const KeyDownEvent &event) { return self ? self->handleKey(event) : false; });
    refresh();
}

void ShortcutRecorder::stopRecording()
{
    if (m_monitor) {
        KeyDownMonitor::remove(*m_monitor);
        m_monitor.reset();
    }
    if (m_recording && m_store && m_store->recording())
        m_store->setRecording(false);
    const bool was = m_recording;
    m_recording = false;
    if (was)
        refresh();
}

bool ShortcutRecorder::handleKey(const KeyDownEvent &event)
{
    if (!m_recording)
        return false;
    const Shortcut shortcut = Shortcut::fromEvent(event);
    if (shortcut.modifiers == 0) {
        if (shortcut.keyCode == KeyCode::escape) {
            stopRecording();
            return true;
        }
        if (shortcut.keyCode == KeyCode::deleteKey || shortcut.keyCode == KeyCode::forwardDelete) {
            stopRecording();
            if (m_store)
                m_store->set(std::nullopt, m_id);
            return true;
        }
    }
    if (shortcut.isRecordable()) {
        stopRecording();
        if (m_store)
            m_store->set(shortcut, m_id);
        return true;
    }
    m_hint = hintText();
    refresh();
    return true;
}

ShortcutRecorder::Label ShortcutRecorder::label() const
{
    if (m_recording)
        return Label::capturing;
    return m_field->showsCaps() ? Label::caps : Label::empty;
}

QString ShortcutRecorder::labelText() const
{
    return m_field->showsCaps() ? QString() : m_field->text();
}

KeyCaps *ShortcutRecorder::caps() const
{
    return m_field->caps();
}

void ShortcutRecorder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The user looks at a key the system refused: whoever held it may have let go since.
    if (m_store && m_store->unavailable().contains(m_id))
        m_store->retryNow();
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopRecording();
}

QString ShortcutRecorder::hintText()
{
    return KeyNames::control + QStringLiteral(", ") + KeyNames::alt + QStringLiteral(" ya da ") + KeyNames::super +
           QStringLiteral(" ekleyin");
}

void ShortcutRecorder::refresh()
{
    if (m_recording) {
        m_field->showText(m_hint.value_or(promptText), true);
        m_field->setToolTip(KeyNames::escape + QStringLiteral(" vazgeç · ") + KeyNames::backspace + QStringLiteral(" kaldır"));
    } else {
        const auto current = m_store ? m_store->shortcut(m_id) : std::nullopt;
        if (current)
            m_field->showCaps(current->displayText());
        else
            m_field->showText(emptyText, false);
        m_field->setToolTip(QStringLiteral("Değiştirmek için tıklayın"));
    }
    m_reset->setVisible(!m_recording && m_store && m_store->custom().contains(m_id));
}
