#pragma once

#include <QWidget>

class QVBoxLayout;

// A raised container: the content on a white rounded rectangle with a hairline and a faint
// shadow. It adds no padding of its own; the shadow is drawn in a thin margin around it.
class Card : public QWidget
{
    Q_OBJECT

public:
    explicit Card(QWidget *content = nullptr, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
