#pragma once

#include <QWidget>

class QBoxLayout;

// The flat container of the pages: content padded on every edge, on the secondary background
// with a rounded hairline border, stretched to the width offered.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(int padding = 18, QWidget *parent = nullptr);

    // The layout the content goes into (vertical, no spacing).
    QBoxLayout *body() const { return m_body; }
    void addWidget(QWidget *w, int stretch = 0);
    int padding() const { return m_padding; }
    // A hairline between rows of a panel, inset on its leading side.
    static QWidget *rowDivider(int inset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_padding;
    QBoxLayout *m_body;
};
