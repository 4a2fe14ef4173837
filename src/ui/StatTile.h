#pragma once

#include "ui/Panel.h"

#include <QColor>
#include <optional>

class KitLabel;
class QProgressBar;

// A statistic on a panel: caption, large value, and under it a bar of a share or a detail line.
class StatTile : public Panel
{
    Q_OBJECT

public:
    StatTile(const QString &title, const QString &value, const std::optional<QString> &detail = std::nullopt,
             std::optional<double> fraction = std::nullopt, const QColor &tint = QColor(),
             QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setDetail(const std::optional<QString> &detail);
    void setFraction(std::optional<double> fraction);

    QString title() const;
    QString value() const;
    QString detail() const; // "" when none is shown
    bool showsBar() const;
    // The texts the tile's width cuts, one per line; "" when all show whole.
    QString cutTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    void refreshLast();

    KitLabel *m_title;
    KitLabel *m_value;
    KitLabel *m_detail;
    QProgressBar *m_bar;
    std::optional<QString> m_detailText;
    std::optional<double> m_fraction;
};
