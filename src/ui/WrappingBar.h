#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

// A bar of leading pieces and a trailing group: on one row when they all fit, else the trailing
// group on a second row at the trailing edge.
class WrappingBar : public QWidget
{
    Q_OBJECT

public:
    explicit WrappingBar(QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }

protected:
    // Takes the pieces once they exist and lays them out on one row. The row stays one while,
    // besides the spacing, `spare` points of it are left free.
    void setPieces(const QList<QWidget *> &leading, QWidget *trailing, int spare = 0);
    // Chooses the rows again after a piece changed its width.
    void refit();

    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);
    bool fitsOnOneRow(int width) const;

    QList<QWidget *> m_leading;
    QWidget *m_trailing = nullptr;
    int m_spare = 0;
    QHBoxLayout *m_top = nullptr;
    QHBoxLayout *m_bottom = nullptr;
    bool m_wide = true;
    bool m_arranged = false;
};
