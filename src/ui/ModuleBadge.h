#pragma once

#include <QWidget>

// A module symbol on a rounded square with the kit's blue-to-violet gradient and a soft glow.
class ModuleBadge : public QWidget
{
    Q_OBJECT

public:
    explicit ModuleBadge(const QString &symbol, int size = 40, QWidget *parent = nullptr);

    int badgeSize() const { return m_size; }
    int shadowMargin() const { return m_margin; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_size;
    int m_margin;
};
