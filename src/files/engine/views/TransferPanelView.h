#pragma once

#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"

#include <QList>
#include <QWidget>

#include <memory>

class FilesSettings;
class KitLabel;
class VolumeStore;
class Workspace;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The row of one job: title and destination, per cent done (or the counting phase), a progress
// bar with "İptal", the current item with speed and time left, and the counts. It holds nothing
// of its own: every refresh reads one snapshot of the job and the center's meter.
class TransferRow : public QWidget
{
    Q_OBJECT

public:
    // What one drawing shows, from one snapshot.
    struct Texts
    {
        QString status;       // the phase, or "%42 tamamlandı"
        bool indeterminate = false;
        double fraction = 0;  // limited to 1
        QString current;      // " " when nothing is being transferred (the line keeps its height)
        QString speedAndTime; // empty while counting
        QString counts;
    };

    // `destination`: the text under the title ("Hedef: …").
    TransferRow(std::shared_ptr<TransferJob> job, TransferCenter &center, const QString &destination,
                QWidget *parent = nullptr);

    const std::shared_ptr<TransferJob> &job() const { return m_job; }
    void refresh();

    // Bytes when any were counted, else entries, else 0.
    static double fraction(const TransferJob::Snapshot &snapshot);
    static Texts texts(const TransferJob::Snapshot &snapshot, double bytesPerSecond, double secondsRemaining);

private:
    std::shared_ptr<TransferJob> m_job;
    TransferCenter &m_center;
    KitLabel *m_status;
    QProgressBar *m_bar;
    KitLabel *m_current;
    KitLabel *m_speed;
    KitLabel *m_counts;
};

// The panel's content: one row per job of the center, in its order, with a divider between
// two rows; 460 points wide, as tall as its rows. Rows follow the center's tick; destinations
// are named as the sidebar names them, from `volumes` and `workspace`.
class TransferPanelView : public QWidget
{
    Q_OBJECT

public:
    TransferPanelView(TransferCenter &center, const VolumeStore &volumes, const Workspace &workspace,
                      QWidget *parent = nullptr);

    QList<TransferRow *> rows() const { return m_rows; }

private:
    void sync();

    TransferCenter &m_center;
    const VolumeStore &m_volumes;
    const Workspace &m_workspace;
    QVBoxLayout *m_layout;
    QList<TransferRow *> m_rows;
};

// The "Dosya İşlemleri" tool window: shown in front without taking focus, hidden (never
// destroyed) by its close button, its frame kept under "TessaranFilesTransfer".
class TransferPanelWindow : public QWidget
{
    Q_OBJECT

public:
    // Where it was is kept in `settings`.
    TransferPanelWindow(TransferCenter &center, const VolumeStore &volumes, const Workspace &workspace,
                        FilesSettings &settings);

    TransferPanelView *view() const { return m_view; }
    void present(); // in front, without focus

    // Makes a window of this kind the center's panel, created at its first showing.
    static void install(TransferCenter &center, const VolumeStore &volumes, const Workspace &workspace,
                        FilesSettings &settings);

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TransferPanelView *m_view;
    FilesSettings &m_settings;
    bool m_placed = false;
};
