#pragma once

#include <QWidget>
#include <functional>

class KitLabel;
class QToolButton;

// One fix command with a copy button; the button shows a checkmark for 1.2 seconds after a copy.
class CommandLine_ : public QWidget
{
    Q_OBJECT

public:
    CommandLine_(QString command, std::function<void()> copy, QWidget *parent = nullptr);

    const QString &command() const { return m_command; }
    bool copied() const { return m_copied; }
    QToolButton *copyButton() const { return m_button; }
    // What the copy button shows now: "checkmark" or "doc.on.doc".
    QString buttonSymbol() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setCopied(bool copied);

    QString m_command;
    std::function<void()> m_copy;
    bool m_copied = false;
    quint64 m_copies = 0;
    QToolButton *m_button;
};
