#include "files/engine/FileSorting.h"

#include "files/engine/TurkishText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace FileSortKeys {

QString rawValue(FileSortKey key)
{
    switch (key) {
    case FileSortKey::name: return QStringLiteral("name");
    case FileSortKey::date: return QStringLiteral("date");
    case FileSortKey::kind: return QStringLiteral("kind");
    case FileSortKey::size: return QStringLiteral("size");
    }
    return {};
}

std::optional<FileSortKey> fromRawValue(const QString &text)
{
    for (FileSortKey key : allCases())
        if (rawValue(key) == text)
            return key;
    return std::nullopt;
}

QString title(FileSortKey key)
{
    switch (key) {
    case FileSortKey::name: return QStringLiteral("Ad");
    case FileSortKey::date: return QStringLiteral("Değiştirilme tarihi");
    case FileSortKey::kind: return QStringLiteral("Tür");
    case FileSortKey::size: return QStringLiteral("Boyut");
    }
    return {};
}

const QList<FileSortKey> &allCases()
{
    static const QList<FileSortKey> keys = {FileSortKey::name, FileSortKey::date, FileSortKey::kind,
                                            FileSortKey::size};
    return keys;
}

} // namespace FileSortKeys

namespace {

// One comparison, parameterized by how names and kinds compare, so the plain comparison and the
// sort-key fast path share the rule.
template <typename NameCmp, typename KindCmp>
bool fsOrder(const SortableEntry &a, const SortableEntry &b, FileSortKey key, bool ascending, NameCmp nameCmp,
             KindCmp kindCmp)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    int keyOrder = 0;
    switch (key) {
    case FileSortKey::name: keyOrder = nameCmp(); break;
    case FileSortKey::kind: keyOrder = kindCmp(); break;
    case FileSortKey::size: keyOrder = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0); break;
    case FileSortKey::date:
        if (a.date != b.date)
            return ascending ? a.date < b.date : a.date > b.date;
        break;
    }
    if (keyOrder != 0)
        return ascending ? keyOrder < 0 : keyOrder > 0;
    return (key == FileSortKey::name ? keyOrder : nameCmp()) < 0;
}

int fsSign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

namespace FileSorting {

bool areInIncreasingOrder(const SortableEntry &a, const SortableEntry &b, FileSortKey key, bool ascending)
{
    return fsOrder(
        a, b, key, ascending, [&] { return TurkishText::compareNames(a.name, b.name); },
        [&] { return TurkishText::compareNames(a.kind, b.kind); });
}

std::vector<int> sortedOrder(const std::vector<SortableEntry> &entries, FileSortKey key, bool ascending)
{
    // Sort keys make each comparison a byte compare; one collator serves the whole sort.
    QCollator collator{TurkishText::collationLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> names;
    std::vector<QCollatorSortKey> kinds;
    names.reserve(entries.size());
    for (const SortableEntry &e : entries)
        names.push_back(collator.sortKey(e.name));
    if (key == FileSortKey::kind) {
        kinds.reserve(entries.size());
        for (const SortableEntry &e : entries)
            kinds.push_back(collator.sortKey(e.kind));
    }
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        return fsOrder(
            entries[i], entries[j], key, ascending, [&] { return fsSign(names[i].compare(names[j])); },
            [&] { return fsSign(kinds[i].compare(kinds[j])); });
    });
    return order;
}

std::vector<SortableEntry> sorted(std::vector<SortableEntry> entries, FileSortKey key, bool ascending)
{
    const std::vector<int> order = sortedOrder(entries, key, ascending);
    std::vector<SortableEntry> out;
    out.reserve(entries.size());
    for (int i : order)
        out.push_back(std::move(entries[i]));
    return out;
}

} // namespace FileSorting

namespace NameFilter {

bool matches(const QString &name, const QString &query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query.at(start)))
        ++start;
    while (end > start && blank(query.at(end - 1)))
        --end;
    const QString q = query.mid(start, end - start);
    if (q.isEmpty())
        return true;
    if (q.contains(QLatin1Char('*')) || q.contains(QLatin1Char('?')))
        return wildcardMatch(TurkishText::fold(name), TurkishText::fold(q));
    return TurkishText::fold(name).contains(TurkishText::fold(q));
}

bool wildcardMatch(const QString &text, const QString &pattern)
{
    const QStringList t = TurkishText::graphemes(text);
    const QStringList p = TurkishText::graphemes(pattern);
    const QString star = QStringLiteral("*");
    const QString any = QStringLiteral("?");
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype starAt = -1;
    qsizetype mark = 0;
    while (i < t.size()) {
        if (j < p.size() && (p[j] == any || p[j] == t[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == star) {
            starAt = j;
            mark = i;
            ++j;
        } else if (starAt >= 0) {
            j = starAt + 1;
            ++mark;
            i = mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == star)
        ++j;
    return j == p.size();
}

} // namespace NameFilter

namespace TypeSelect {

std::optional<int> match(const QString &prefix, const QStringList &names, int from)
{
    if (prefix.isEmpty() || names.isEmpty())
        return std::nullopt;
    const QString folded = TurkishText::fold(prefix);
    const qsizetype count = names.size();
    const qsizetype start = std::max(from, 0);
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype index = (start + k) % count;
        if (TurkishText::fold(names[index]).startsWith(folded))
            return int(index);
    }
    return std::nullopt;
}

} // namespace TypeSelect
