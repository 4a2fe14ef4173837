#include "shared/TurkishText.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <mutex>
#include <vector>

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

// How the collator orders names of printable ASCII, read from the collator itself: each
// character's place among the others (equal places for characters it holds equal, "a" and "A"),
// and a run of digits as one number. Usable only where that rule gives the collator's own order
// on every name of one to three characters tried (a locale that joins letters, as "ch" in Czech,
// fails it); the key is then made without the collator, a fraction of its cost.
struct TtPlainOrder
{
    bool usable = false;
    quint8 rank[128] = {}; // 0 for a character outside the rule
    quint8 number = 0;     // the place of a run of digits
};

namespace {

bool ttDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool ttPlainKey(const TtPlainOrder &order, const QString &name, std::string &out)
{
    const size_t start = out.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t c = units[i];
        if (c >= 128 || order.rank[c] == 0) {
            out.resize(start);
            return false;
        }
        if (!ttDigit(c)) {
            out.push_back(char(order.rank[c]));
            ++i;
            continue;
        }
        // A number: its place, its count of digits without leading zeros, then the digits.
        qsizetype end = i;
        while (end < size && ttDigit(units[end]))
            ++end;
        // The collator cuts very long runs into pieces of its own.
        if (end - i > 200) {
            out.resize(start);
            return false;
        }
        qsizetype first = i;
        while (first + 1 < end && units[first] == u'0')
            ++first;
        out.push_back(char(order.number));
        out.push_back(char(end - first));
        for (qsizetype k = first; k < end; ++k)
            out.push_back(char(units[k]));
        i = end;
    }
    return true;
}

TtPlainOrder ttReadPlainOrder(const QCollator &collator)
{
    TtPlainOrder order;
    QStringList singles;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        singles.append(QString(QChar(c)));
    std::stable_sort(singles.begin(), singles.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    int place = 0;
    int firstDigit = -1;
    int lastDigit = -1;
    for (qsizetype k = 0; k < singles.size(); ++k) {
        if (k == 0 || collator.compare(singles[k - 1], singles[k]) != 0)
            ++place;
        const char16_t c = singles[k].front().unicode();
        order.rank[c] = quint8(place);
        if (ttDigit(c)) {
            firstDigit = firstDigit < 0 ? int(k) : firstDigit;
            lastDigit = int(k);
        }
    }
    // The digits side by side, nothing between them, as one place.
    if (lastDigit - firstDigit != 9)
        return order;
    order.number = order.rank[u'0'];
    for (char16_t c = u'0'; c <= u'9'; ++c)
        order.rank[c] = order.number;
    // Every name of one or two characters, and of three over characters that numbers, case and
    // the Turkish i test, sorted by the rule: the collator must find each next one equal or later.
    QStringList tried = singles;
    for (const QString &a : std::as_const(singles))
        for (const QString &b : std::as_const(singles))
            tried.append(a + b);
    const QString few = QStringLiteral("0019aAIi .-_");
    for (const QChar a : few)
        for (const QChar b : few)
            for (const QChar c : few)
                tried.append(QString(a) + b + c);
    std::vector<std::pair<std::string, qsizetype>> keyed;
    keyed.reserve(size_t(tried.size()));
    for (qsizetype k = 0; k < tried.size(); ++k) {
        std::string key;
        if (!ttPlainKey(order, tried[k], key))
            return order;
        keyed.emplace_back(std::move(key), k);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t k = 1; k < keyed.size(); ++k) {
        const int byRule = keyed[k - 1].first == keyed[k].first ? 0 : -1;
        const int r = collator.compare(tried[keyed[k - 1].second], tried[keyed[k].second]);
        if ((r < 0 ? -1 : (r > 0 ? 1 : 0)) != byRule)
            return order;
    }
    order.usable = true;
    return order;
}

// Read once per locale, for every thread.
std::shared_ptr<const TtPlainOrder> ttPlainOrder(const QCollator &collator)
{
    static std::mutex mutex;
    static QLocale locale(QLocale::C);
    static std::shared_ptr<const TtPlainOrder> order;
    std::lock_guard lock(mutex);
    if (!order || locale != collator.locale()) {
        order = std::make_shared<const TtPlainOrder>(ttReadPlainOrder(collator));
        locale = collator.locale();
    }
    return order;
}

} // namespace

struct NameOrder::Data
{
    QCollator collator = ttMakeCollator();
    // Read when first asked for.
    mutable std::shared_ptr<const TtPlainOrder> plain;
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

bool NameOrder::plainKey(const QString &name, std::string &out) const
{
    if (!d->plain)
        d->plain = ttPlainOrder(d->collator);
    return d->plain->usable && ttPlainKey(*d->plain, name, out);
}

} // namespace TurkishText
