#include "shared/ProductName.h"

#include <QLocale>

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

QString locative(const QString &name)
{
    static const QString backVowels = QStringLiteral("aıou");
    static const QString frontVowels = QStringLiteral("eiöü");
    static const QString voiceless = QStringLiteral("fstkçşhpx");
    QString word = name.trimmed();
    while (!word.isEmpty() && !word.back().isLetterOrNumber())
        word.chop(1);
    if (word.isEmpty())
        return name + QStringLiteral("'de");
    const QString lower = QLocale(QLocale::Turkish, QLocale::Turkey).toLower(word);
    // "Terminal" ends in a soft l and takes front vowels ("Terminal'de"), as Turkish writes it.
    if (lower.endsWith(QLatin1String("terminal")))
        return name + QStringLiteral("'de");
    bool back = false;
    for (qsizetype i = lower.size() - 1; i >= 0; --i) {
        const QChar c = lower.at(i);
        if (backVowels.contains(c)) {
            back = true;
            break;
        }
        if (frontVowels.contains(c) || (c == u'y' && i == lower.size() - 1))
            break;
    }
    const bool hard = voiceless.contains(lower.back());
    return name + QLatin1Char('\'') + QLatin1Char(hard ? 't' : 'd') + QLatin1Char(back ? 'a' : 'e');
}

} // namespace ProductName
