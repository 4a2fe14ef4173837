#include "files/engine/ConflictQuestion.h"

namespace ConflictChoices {

QString rawValue(ConflictChoice choice)
{
    return QString::fromLatin1(row(choice).word);
}

std::optional<ConflictChoice> fromRawValue(const QString &text)
{
    for (const ConflictChoiceRow &row : conflictChoiceRows)
        if (text == QLatin1String(row.word))
            return row.choice;
    return std::nullopt;
}

QStringList rawValues()
{
    QStringList words;
    for (const ConflictChoiceRow &row : conflictChoiceRows)
        words.append(QString::fromLatin1(row.word));
    return words;
}

} // namespace ConflictChoices
