#include "shared/ShellWord.h"

#include <QStringView>

namespace {

bool shellWordIsPlain(char32_t c)
{
    switch (c) {
    case U'/':
    case U'.':
    case U'_':
    case U'-':
    case U'+':
    case U':':
    case U'@':
    case U'%':
        return true;
    default:
        break;
    }
    return ShellWord::isAlphanumeric(c);
}

} // namespace

namespace ShellWord {

bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QString quote(const QString &word)
{
    bool plain = !word.isEmpty();
    for (char32_t c : QStringView(word).toUcs4()) {
        if (!shellWordIsPlain(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return word;
    QString inner = word;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace ShellWord
