#pragma once

#include <QWidget>

class QVariantAnimation;

// The short puff of smoke that shows an item taken away by dropping it nowhere: a pin dragged
// out of the window and released where nothing takes it. The desktop draws no such effect on
// Linux, so the window shows its own, 32 by 32 points centred on the drop point.
class DisappearingItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 32;
    static constexpr int durationMs = 300;

    // Shows one puff centred on `globalCentre`; it closes and frees itself when it has faded.
    static DisappearingItem *show(const QPoint &globalCentre);

    // 0 at the start of the puff, 1 at its end.
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisappearingItem();
    void setProgress(double progress);
    QRegion puffRegion() const;

    double m_progress = 0;
    bool m_opaque = false;
    QVariantAnimation *m_animation = nullptr;
};
