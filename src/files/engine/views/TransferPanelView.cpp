#include "files/engine/views/TransferPanelView.h"

#include "files/engine/FileFormat.h"
#include "files/engine/FilesSettings.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int panelWidth = 460;

// The window is created at the first showing and lives as long as the center.
class TransferPanelHostImpl final : public TransferPanelHost
{
public:
    TransferPanelHostImpl(TransferCenter &center, const VolumeStore &volumes, const Workspace &workspace,
                          FilesSettings &settings)
        : m_center(center), m_volumes(volumes), m_workspace(workspace), m_settings(settings)
    {
    }
    void show() override
    {
        if (!m_window)
            m_window = std::make_unique<TransferPanelWindow>(m_center, m_volumes, m_workspace, m_settings);
        m_window->present();
    }
    void hide() override
    {
        if (m_window)
            m_window->hide();
    }

private:
    TransferCenter &m_center;
    const VolumeStore &m_volumes;
    const Workspace &m_workspace;
    FilesSettings &m_settings;
    std::unique_ptr<TransferPanelWindow> m_window;
};

} // namespace

TransferRow::TransferRow(std::shared_ptr<TransferJob> job, TransferCenter &center, const QString &destination,
                         QWidget *parent)
    : QWidget(parent), m_job(std::move(job)), m_center(center)
{
    setObjectName(QStringLiteral("transferRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s);

    // Heading: title over destination, per cent (or phase) at the trailing end.
    auto *heading = new QHBoxLayout;
    heading->setSpacing(Spacing::s);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *title = new KitLabel(m_job->title());
    title->points(13, QFont::DemiBold).cutInMiddle();
    title->setObjectName(QStringLiteral("transferTitle"));
    auto *destinationLabel = new KitLabel(destination);
    destinationLabel->points(11).tone(KitLabel::Tone::secondary).cutInMiddle();
    destinationLabel->setObjectName(QStringLiteral("transferDestination"));
    names->addWidget(title);
    names->addWidget(destinationLabel);
    heading->addLayout(names, 1);
    m_status = new KitLabel;
    m_status->points(11.5).tone(KitLabel::Tone::secondary).tabularDigits();
    m_status->setObjectName(QStringLiteral("transferStatus"));
    heading->addWidget(m_status, 0, Qt::AlignTop);
    column->addLayout(heading);

    // Progress bar and "İptal".
    auto *progress = new QHBoxLayout;
    progress->setSpacing(Spacing::s + 2);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("transferBar"));
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    m_bar->setRange(0, 1000);
    auto *cancel = new QPushButton(QStringLiteral("İptal"));
    cancel->setObjectName(QStringLiteral("transferCancel"));
    cancel->setFont(KitPaint::font(11)); // the small control size
    const std::weak_ptr<TransferJob> weak = m_job;
    connect(cancel, &QPushButton::clicked, this, [weak] {
        if (const auto job = weak.lock())
            job->cancel();
    });
    progress->addWidget(m_bar, 1, Qt::AlignVCenter);
    progress->addWidget(cancel, 0, Qt::AlignVCenter);
    column->addLayout(progress);

    // Current item, then speed and time left.
    auto *detail = new QHBoxLayout;
    detail->setSpacing(Spacing::s);
    m_current = new KitLabel(QStringLiteral(" "));
    m_current->points(11).tone(KitLabel::Tone::secondary).cutInMiddle();
    m_current->setObjectName(QStringLiteral("transferCurrent"));
    m_speed = new KitLabel;
    m_speed->points(11).tone(KitLabel::Tone::secondary);
    m_speed->setObjectName(QStringLiteral("transferSpeed"));
    detail->addWidget(m_current, 1);
    detail->addWidget(m_speed, 0);
    column->addLayout(detail);

    m_counts = new KitLabel;
    m_counts->points(11).tone(KitLabel::Tone::tertiary).tabularDigits();
    m_counts->setObjectName(QStringLiteral("transferCounts"));
    column->addWidget(m_counts);

    refresh();
}

double TransferRow::fraction(const TransferJob::Snapshot &s)
{
    if (s.totalBytes >= 1)
        return double(s.doneBytes) / double(s.totalBytes);
    if (s.totalFiles >= 1)
        return double(s.doneFiles) / double(s.totalFiles);
    return 0;
}

TransferRow::Texts TransferRow::texts(const TransferJob::Snapshot &s, double bytesPerSecond, double secondsRemaining)
{
    Texts t;
    t.fraction = std::clamp(fraction(s), 0.0, 1.0);
    t.indeterminate = !s.phase.isEmpty();
    t.status = t.indeterminate ? s.phase
                               : QStringLiteral("%") + QString::number(int(t.fraction * 100)) + QStringLiteral(" tamamlandı");
    t.current = s.current.isEmpty() ? QStringLiteral(" ") : s.current;
    if (!t.indeterminate)
        t.speedAndTime = FileFormat::speed(bytesPerSecond) + QStringLiteral(" · ") + FileFormat::timeLeft(secondsRemaining);
    t.counts = QString::number(s.doneFiles) + QStringLiteral(" / ") + QString::number(s.totalFiles)
               + QStringLiteral(" öğe · ") + FileFormat::size(s.doneBytes) + QStringLiteral(" / ")
               + FileFormat::size(s.totalBytes);
    return t;
}

void TransferRow::refresh()
{
    const Texts t = texts(m_job->snapshot(), m_center.speed(*m_job), m_center.remaining(*m_job));
    m_status->setText(t.status);
    if (t.indeterminate) {
        m_bar->setRange(0, 0); // the platform's busy bar
    } else {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::lround(t.fraction * 1000)));
    }
    m_current->setText(t.current);
    m_speed->setText(t.speedAndTime);
    m_speed->setVisible(!t.speedAndTime.isEmpty());
    m_counts->setText(t.counts);
}

TransferPanelView::TransferPanelView(TransferCenter &center, const VolumeStore &volumes, const Workspace &workspace,
                                     QWidget *parent)
    : QWidget(parent), m_center(center), m_volumes(volumes), m_workspace(workspace), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("transferPanel"));
    m_layout->setContentsMargins(Spacing::m + 4, Spacing::m + 4, Spacing::m + 4, Spacing::m + 4);
    m_layout->setSpacing(Spacing::m);
    setFixedWidth(panelWidth);
    connect(&m_center, &TransferCenter::changed, this, &TransferPanelView::sync);
    sync();
}

void TransferPanelView::sync()
{
    const QList<std::shared_ptr<TransferJob>> &jobs = m_center.jobs();
    bool same = jobs.size() == m_rows.size();
    for (qsizetype i = 0; same && i < jobs.size(); ++i)
        same = m_rows.at(i)->job()->id == jobs.at(i)->id;
    if (same) {
        for (TransferRow *row : std::as_const(m_rows))
            row->refresh();
        return;
    }
    // The list changed: rows and dividers are laid out anew, in the center's order.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            auto *row = qobject_cast<TransferRow *>(widget);
            if (row && jobs.contains(row->job())) {
                widget->hide(); // laid out again below
            } else {
                m_rows.removeOne(row);
                delete widget; // never the sender: the center's list changed
            }
        }
        delete item;
    }
    QList<TransferRow *> rows;
    for (const auto &job : jobs) {
        TransferRow *row = nullptr;
        for (TransferRow *old : std::as_const(m_rows))
            if (old->job()->id == job->id)
                row = old;
        if (!row)
            row = new TransferRow(job, m_center, job->destinationText(m_volumes, m_workspace), this);
        else
            row->refresh();
        if (!rows.isEmpty()) {
            auto *divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("transferDivider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(SystemColor::separator().name(QColor::HexArgb)));
            m_layout->addWidget(divider);
        }
        m_layout->addWidget(row);
        row->show();
        rows.append(row);
    }
    m_rows = rows;
    adjustSize();
}

TransferPanelWindow::TransferPanelWindow(TransferCenter &center, const VolumeStore &volumes,
                                         const Workspace &workspace, FilesSettings &settings)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus),
      m_view(new TransferPanelView(center, volumes, workspace, this)), m_settings(settings)
{
    setObjectName(QStringLiteral("transferPanelWindow"));
    setWindowTitle(QStringLiteral("Dosya İşlemleri"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // As tall as its rows, 460 wide.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TransferPanelWindow::present()
{
    if (!m_placed) {
        m_placed = true;
        const QByteArray saved = m_settings.read(FilesPrefs::Settings::transferFrame);
        if (saved.isEmpty() || !restoreGeometry(saved)) {
            resize(panelWidth, 150);
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                QRect frame = geometry();
                frame.moveCenter(screen->availableGeometry().center());
                move(frame.topLeft());
            }
        }
    }
    show();
    // Never over an open question (a conflict prompt, an alert): that stays on top and keeps
    // the focus, which the panel never takes.
    if (QWidget *question = QApplication::activeModalWidget()) {
        question->raise();
        question->activateWindow();
    } else {
        raise();
    }
}

void TransferPanelWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_placed && isVisible())
        m_settings.write(FilesPrefs::Settings::transferFrame, saveGeometry());
}

void TransferPanelWindow::closeEvent(QCloseEvent *event)
{
    // Only hidden: the jobs go on, and the next long job brings the panel back.
    event->ignore();
    hide();
}

void TransferPanelWindow::install(TransferCenter &center, const VolumeStore &volumes,
                                  const Workspace &workspace, FilesSettings &settings)
{
    center.setPanelHost(std::make_unique<TransferPanelHostImpl>(center, volumes, workspace, settings));
}
