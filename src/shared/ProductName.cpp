#include "shared/ProductName.h"

#include <QLocale>
#include <optional>

namespace ProductName {

QString plain()
{
    return QStringLiteral("Tessaran");
}

QString accusative()
{
    return QStringLiteral("Tessaran'ı");
}

QString dative()
{
    return QStringLiteral("Tessaran'a");
}

QString genitive()
{
    return QStringLiteral("Tessaran'ın");
}

QString ablative()
{
    return QStringLiteral("Tessaran'dan");
}

QString possessiveOwn()
{
    return QStringLiteral("Tessaran'ınkini");
}

namespace {

// How a name ends, for the ending it takes: its last vowel's row, and its last letter.
struct PnEnding
{
    bool back = false;  // the last vowel is a back one (a, ı, o, u)
    bool hard = false;  // it ends in a voiceless consonant
    bool vowel = false; // it ends in a vowel
};

std::optional<PnEnding> pnEnding(const QString &name)
{
    static const QString backVowels = QStringLiteral("aıou");
    static const QString frontVowels = QStringLiteral("eiöü");
    static const QString voiceless = QStringLiteral("fstkçşhpx");
    QString word = name.trimmed();
    while (!word.isEmpty() && !word.back().isLetterOrNumber())
        word.chop(1);
    if (word.isEmpty())
        return std::nullopt;
    const QString lower = QLocale(QLocale::Turkish, QLocale::Turkey).toLower(word);
    PnEnding ending;
    ending.hard = voiceless.contains(lower.back());
    ending.vowel = backVowels.contains(lower.back()) || frontVowels.contains(lower.back()) || lower.back() == u'y';
    // "Terminal" ends in a soft l and takes front vowels ("Terminal'de"), as Turkish writes it.
    if (lower.endsWith(QLatin1String("terminal")))
        return ending;
    for (qsizetype i = lower.size() - 1; i >= 0; --i) {
        const QChar c = lower.at(i);
        if (backVowels.contains(c)) {
            ending.back = true;
            break;
        }
        if (frontVowels.contains(c) || (c == u'y' && i == lower.size() - 1))
            break;
    }
    return ending;
}

} // namespace

QString locative(const QString &name)
{
    const std::optional<PnEnding> ending = pnEnding(name);
    if (!ending)
        return name + QStringLiteral("'de");
    return name + QLatin1Char('\'') + QLatin1Char(ending->hard ? 't' : 'd') + QLatin1Char(ending->back ? 'a' : 'e');
}

QString dativeOf(const QString &name)
{
    const std::optional<PnEnding> ending = pnEnding(name);
    if (!ending)
        return name + QStringLiteral("'e");
    return name + QLatin1Char('\'') + (ending->vowel ? QStringLiteral("y") : QString()) +
           QLatin1Char(ending->back ? 'a' : 'e');
}

} // namespace ProductName
