#pragma once

#include <QLineEdit>

// A search box that never takes the keyboard focus by itself: not when its window opens, not by
// Tab, not when code asks. Once the user has clicked into it, it behaves like any other field.
class QuietSearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit QuietSearchField(QWidget *parent = nullptr);

    bool userActivated() const { return m_userActivated; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_userActivated = false;
};
