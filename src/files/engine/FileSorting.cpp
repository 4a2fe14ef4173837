#include "files/engine/FileSorting.h"

#include "shared/TurkishText.h"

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
    const bool ranked = !entries.empty() && entries.front().rankSet != 0
                        && std::all_of(entries.begin(), entries.end(),
                                       [&](const SortableEntry &e) { return e.rankSet == entries.front().rankSet; });
    // Otherwise sort keys make each comparison a byte compare; keys made beforehand are used as
    // they are.
    std::vector<QCollatorSortKey> made;
    std::vector<const QCollatorSortKey *> names(ranked ? 0 : entries.size());
    if (!ranked) {
        made.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].nameKey)
                made.push_back(TurkishText::nameSortKey(entries[i].name));
        for (size_t i = 0, next = 0; i < entries.size(); ++i)
            names[i] = entries[i].nameKey ? &*entries[i].nameKey : &made[next++];
    }
    const auto nameOrder = [&](int i, int j) {
        if (ranked)
            return entries[i].nameRank < entries[j].nameRank ? -1 : (entries[i].nameRank > entries[j].nameRank ? 1 : 0);
        return fsSign(names[i]->compare(*names[j]));
    };
    std::vector<QCollatorSortKey> kinds;
    if (key == FileSortKey::kind) {
        kinds.reserve(entries.size());
        for (const SortableEntry &e : entries)
            kinds.push_back(TurkishText::nameSortKey(e.kind));
    }
    std::vector<int> order(entries.size());
    if (key == FileSortKey::name && ranked) {
        // Folders first, then the name's place (reversed when descending), then the original
        // place, which keeps equal names in order: one compact number pair per entry.
        std::vector<std::pair<quint64, int>> keys(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const quint64 rank = quint64(entries[i].nameRank);
            keys[i] = {(entries[i].isDirectory ? 0 : quint64(1) << 62) | (ascending ? rank : (quint64(1) << 62) - 1 - rank),
                       int(i)};
        }
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); ++i)
            order[i] = keys[i].second;
        return order;
    }
    std::iota(order.begin(), order.end(), 0);
    if (key == FileSortKey::name) {
        // The common case without the general comparison's branches: folders first, then names,
        // reversed when descending (equal names stay in order either way).
        std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
            if (entries[i].isDirectory != entries[j].isDirectory)
                return entries[i].isDirectory;
            const int c = nameOrder(i, j);
            return ascending ? c < 0 : c > 0;
        });
        return order;
    }
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        return fsOrder(
            entries[i], entries[j], key, ascending, [&] { return nameOrder(i, j); },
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

namespace {

// A code unit that is a character by itself whatever surrounds it: printable ASCII, and the
// dotless ı that Turkish folding leaves. A text made only of these needs no boundary search.
bool nfSimpleUnit(char16_t u)
{
    return (u >= 0x20 && u < 0x7F) || u == 0x0131;
}

bool nfSimple(const QString &text)
{
    for (const QChar c : text)
        if (!nfSimpleUnit(c.unicode()))
            return false;
    return true;
}

// The wildcard walk over any sequence of characters; `same(i, j)` compares text character i with
// pattern character j, `star(j)` and `any(j)` tell the pattern's wildcards.
template <typename Same, typename Star, typename Any>
bool nfWildcard(qsizetype textSize, qsizetype patternSize, Same same, Star star, Any any)
{
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype starAt = -1;
    qsizetype mark = 0;
    while (i < textSize) {
        if (j < patternSize && (any(j) || same(i, j))) {
            ++i;
            ++j;
        } else if (j < patternSize && star(j)) {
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
    while (j < patternSize && star(j))
        ++j;
    return j == patternSize;
}

bool nfWildcardGraphemes(const QStringList &t, const QStringList &p)
{
    const QString star = QStringLiteral("*");
    const QString any = QStringLiteral("?");
    return nfWildcard(
        t.size(), p.size(), [&](qsizetype i, qsizetype j) { return p[j] == t[i]; },
        [&](qsizetype j) { return p[j] == star; }, [&](qsizetype j) { return p[j] == any; });
}

// Both texts of simple code units: characters are code units.
bool nfWildcardUnits(const QString &t, const QString &p)
{
    const QChar *text = t.constData();
    const QChar *pattern = p.constData();
    return nfWildcard(
        t.size(), p.size(), [&](qsizetype i, qsizetype j) { return pattern[j] == text[i]; },
        [&](qsizetype j) { return pattern[j] == QLatin1Char('*'); },
        [&](qsizetype j) { return pattern[j] == QLatin1Char('?'); });
}

} // namespace

namespace NameFilter {

Query::Query(const QString &query)
{
    const QString q = TurkishText::trimBlanks(query);
    m_empty = q.isEmpty();
    if (m_empty)
        return;
    m_wildcard = q.contains(QLatin1Char('*')) || q.contains(QLatin1Char('?'));
    m_folded = TurkishText::fold(q);
    if (m_wildcard) {
        m_pattern = TurkishText::graphemes(m_folded);
        m_simple = nfSimple(m_folded);
    }
}

bool Query::matches(const QString &name) const
{
    if (m_empty)
        return true;
    const QString folded = TurkishText::fold(name);
    if (!m_wildcard)
        return folded.contains(m_folded);
    if (m_simple && nfSimple(folded))
        return nfWildcardUnits(folded, m_folded);
    return nfWildcardGraphemes(TurkishText::graphemes(folded), m_pattern);
}

bool matches(const QString &name, const QString &query)
{
    return Query(query).matches(name);
}

bool wildcardMatch(const QString &text, const QString &pattern)
{
    if (nfSimple(text) && nfSimple(pattern))
        return nfWildcardUnits(text, pattern);
    return nfWildcardGraphemes(TurkishText::graphemes(text), TurkishText::graphemes(pattern));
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
