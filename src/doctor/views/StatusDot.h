#pragma once

#include "doctor/DoctorCheck.h"
#include "doctor/DoctorPageModel.h"

#include <QColor>
#include <QWidget>

class QTimer;

// The page's colours for the model's tints, for the current appearance.
QColor doctorTintColor(DoctorPageModel::Tint tint);

// A small indeterminate progress indicator: spokes that fade round, turning while shown
// (standing still while reduced motion is asked for).
class DoctorSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit DoctorSpinner(int side, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_side, m_side); }
    static void paint(QPainter &p, const QRectF &r, const QColor &color, int phase);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_phase = 0;
    QTimer *m_timer;
};

// The page's own, apart from the sidebar's dot of the same name.
namespace DoctorViews {

// The coloured status glyph of a check row: a circle of 18 points with the status symbol in
// white, or a faint circle with a spinner while the check is pending.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(DoctorStatus status, QWidget *parent = nullptr);
    DoctorStatus status() const { return m_status; }
    void setStatus(DoctorStatus status);
    QSize sizeHint() const override { return QSize(18, 18); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DoctorStatus m_status;
    DoctorSpinner *m_spinner;
};

} // namespace DoctorViews
