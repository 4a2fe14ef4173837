#include "ui/SearchField.h"

#include "ui/QuietSearchField.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QAction>
#include <QHBoxLayout>

SearchField::SearchField(const QString &prompt, QWidget *parent)
    : QWidget(parent), m_field(new QuietSearchField(this))
{
    setObjectName(QStringLiteral("searchField"));
    m_field->setObjectName(QStringLiteral("searchFieldEdit"));
    m_field->setPlaceholderText(prompt);
    m_field->setClearButtonEnabled(true);
    m_field->addAction(Symbols::icon(QStringLiteral("magnifyingglass"), SystemColor::secondaryLabel(), 13),
                       QLineEdit::LeadingPosition);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setFocusProxy(m_field);
    // textEdited: only the user's edits (the clear button's included), so pushing the page's value
    // in does not echo back.
    connect(m_field, &QLineEdit::textEdited, this, &SearchField::textChanged);
}

QString SearchField::text() const
{
    return m_field->text();
}

void SearchField::setText(const QString &text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

QString SearchField::prompt() const
{
    return m_field->placeholderText();
}
