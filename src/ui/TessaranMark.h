#pragma once

#include <QWidget>

// The mark alone, filling a square of `size` points.
class TessaranMark : public QWidget
{
    Q_OBJECT

public:
    explicit TessaranMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};
