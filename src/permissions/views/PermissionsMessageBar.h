#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// The outcome of the last reset, until the user closes it.
class PermissionsMessageBar : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsMessageBar(QWidget *parent = nullptr);

    void setMessage(const std::optional<QString> &message);
    QString text() const;
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void dismissed();

private:
    QLabel *m_text;
    QPushButton *m_close;
};
