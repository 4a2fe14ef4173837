#include "files/engine/TurkishText.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace TurkishText {

QString lower(const QString &text)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toLower(text);
}

QString fold(const QString &text)
{
    const QString decomposed = lower(text).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

QLocale collationLocale()
{
    const QLocale user;
    if (user.language() == QLocale::C)
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    return user;
}

int compareNames(const QString &a, const QString &b)
{
    // QCollator is not safe to share between threads; one per thread.
    thread_local QCollator collator = [] {
        QCollator c{collationLocale()};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace TurkishText
