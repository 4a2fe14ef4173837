#include "shared/TurkishText.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace TurkishText {

QString lower(const QString &text)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toLower(text);
}

namespace {

// The fold of each ASCII character alone. An ASCII text folds character by character (no
// decomposition, no marks, and no casing context but "I" before a combining dot, which is not
// ASCII), so the table gives exactly the fold: Turkish lower case, where "I" is dotless "ı".
// Written out rather than made from the slow fold: a print that folds a few names should not
// load the casing data for it.
struct AsciiFolds
{
    char16_t unit[128];
};

constexpr AsciiFolds asciiFolds = [] {
    AsciiFolds t{};
    for (char16_t c = 0; c < 128; ++c)
        t.unit[c] = c == u'I' ? u'\u0131' : (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return t;
}();

QString slowFold(const QString &text)
{
    const QString decomposed = lower(text).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

} // namespace

QString fold(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 128)
            return slowFold(text);
        *to++ = asciiFolds.unit[u];
    }
    return out;
}

void foldInto(const QString &text, QString &out)
{
    out.resize(text.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 128) {
            out = slowFold(text);
            return;
        }
        *to++ = asciiFolds.unit[u];
    }
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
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

namespace {

// QCollator is not safe to share between threads: one per thread, renewed when the locale changes.
QCollator ttMakeCollator()
{
    QCollator c{collationLocale()};
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

QCollator &threadCollator()
{
    const auto make = [] { return ttMakeCollator(); };
    thread_local QCollator collator = make();
    if (collator.locale() != collationLocale())
        collator = make();
    return collator;
}

} // namespace

int compareNames(const QString &a, const QString &b)
{
    const int r = threadCollator().compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QCollatorSortKey nameSortKey(const QString &name)
{
    return threadCollator().sortKey(name);
}

struct NameOrder::Data
{
    QCollator collator = ttMakeCollator();
};

NameOrder::NameOrder() : d(std::make_unique<Data>())
{
}

NameOrder::~NameOrder() = default;

int NameOrder::compare(const QString &a, const QString &b) const
{
    const int r = d->collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QCollatorSortKey NameOrder::key(const QString &name) const
{
    return d->collator.sortKey(name);
}

} // namespace TurkishText
