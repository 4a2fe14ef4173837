#pragma once

#include <QWidget>

class QuietSearchField;

// The search box of the pages: its text is bound to a value of the page (setText pushes the page's
// value in, textChanged reports every edit), and it takes the focus only after a click.
class SearchField : public QWidget
{
    Q_OBJECT

public:
    explicit SearchField(const QString &prompt, QWidget *parent = nullptr);

    QString text() const;
    // Leaves the field (and its cursor) alone when it already shows the value.
    void setText(const QString &text);
    QString prompt() const;
    QuietSearchField *field() const { return m_field; }

Q_SIGNALS:
    // On every keystroke, deletion or paste; not for setText.
    void textChanged(const QString &text);

private:
    QuietSearchField *m_field;
};
