#include "files/engine/FileSorting.h"

#include "files/engine/Parallel.h"
#include "platform/EnumText.h"
#include "shared/TurkishText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <limits>
#include <numeric>

namespace {

constexpr auto kFileSortKeyNames = std::to_array<EnumText<FileSortKey>>({
    {FileSortKey::name, u"name"},
    {FileSortKey::date, u"date"},
    {FileSortKey::kind, u"kind"},
    {FileSortKey::size, u"size"},
});

constexpr auto kFileSortKeyTitles = std::to_array<EnumText<FileSortKey>>({
    {FileSortKey::name, u"Ad"},
    {FileSortKey::date, u"Değiştirilme tarihi"},
    {FileSortKey::kind, u"Tür"},
    {FileSortKey::size, u"Boyut"},
});

} // namespace

namespace FileSortKeys {

QString rawValue(FileSortKey key)
{
    return EnumTexts::toText(kFileSortKeyNames, key);
}

std::optional<FileSortKey> fromRawValue(const QString &text)
{
    return EnumTexts::fromText(kFileSortKeyNames, text);
}

QString title(FileSortKey key)
{
    return EnumTexts::toText(kFileSortKeyTitles, key);
}

const QList<FileSortKey> &allCases()
{
    static const QList<FileSortKey> keys = EnumTexts::values(kFileSortKeyNames);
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

// Sorts [first, last) of distinct values on `threads` threads, in place (a list of a million rows
// gets no second buffer): split around the middle of a spread sample, both sides at once.
template <typename T>
void fsSort(T *first, T *last, size_t threads)
{
    const size_t count = size_t(last - first);
    if (threads <= 1 || count < 16384) {
        std::sort(first, last);
        return;
    }
    std::vector<T> sample;
    for (size_t k = 0; k < 63; ++k)
        sample.push_back(first[k * count / 63]);
    std::nth_element(sample.begin(), sample.begin() + 31, sample.end());
    const T pivot = sample[31];
    T *middle = std::partition(first, last, [&](const T &value) { return value < pivot; });
    if (middle == first) {
        std::sort(first, last);
        return;
    }
    const size_t left = threads / 2;
    Parallel::run(2, 2, [&](size_t side) {
        if (side == 0)
            fsSort(first, middle, left);
        else
            fsSort(middle, last, threads - left);
    });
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
    return sortedOrder(
        entries.size(),
        [&](size_t i) {
            const SortableEntry &e = entries[i];
            return SortFields{e.isDirectory, e.size, &e.date, &e.name, &e.kind, e.nameRank, e.rankSet};
        },
        key, ascending);
}

std::vector<int> sortedOrder(size_t count, const std::function<SortFields(size_t)> &fields, FileSortKey key,
                             bool ascending)
{
    // Every comparison becomes one of whole numbers: the key (turned around when descending),
    // the name's place, then the row's own place, which keeps equal rows in order. Folders and
    // files are sorted apart, folders first.
    struct Row
    {
        qint64 primary;
        quint32 name;
        quint32 index;
        bool operator<(const Row &o) const
        {
            if (primary != o.primary)
                return primary < o.primary;
            if (name != o.name)
                return name < o.name;
            return index < o.index;
        }
    };
    // A folder's row carries the top bit in its place: rows are split by it before sorting, and
    // within each side it is the same for all.
    constexpr quint32 folderBit = 0x80000000u;
    std::vector<Row> rows(count);
    // A large list is filled and sorted on several threads.
    const size_t threads = Parallel::threadsFor(count, 32768);
    const quint64 set = count > 0 ? fields(0).rankSet : 0;
    std::atomic<bool> ranked = count > 0;
    QSet<QString> allKinds;
    std::mutex kindsMutex;
    Parallel::slices(count, threads, [&](size_t begin, size_t end) {
        bool sliceRanked = true;
        QSet<QString> kinds;
        for (size_t i = begin; i < end; ++i) {
            const SortFields f = fields(i);
            sliceRanked = sliceRanked && f.rankSet != 0 && f.rankSet == set;
            rows[i].index = quint32(i) | (f.isDirectory ? folderBit : 0);
            rows[i].name = quint32(f.nameRank);
            switch (key) {
            case FileSortKey::name: break;
            case FileSortKey::size: rows[i].primary = f.size; break;
            case FileSortKey::date:
                rows[i].primary = f.date->isValid() ? f.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
                break;
            case FileSortKey::kind: kinds.insert(*f.kind); break;
            }
        }
        if (!sliceRanked)
            ranked = false;
        std::lock_guard lock(kindsMutex);
        allKinds.unite(kinds);
    });
    QHash<QString, qint64> kindRanks;
    for (const QString &kind : std::as_const(allKinds))
        kindRanks.insert(kind, 0);
    if (!ranked) {
        // Names numbered here, from keys that live only for this sort.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (size_t i = 0; i < count; ++i)
            keys.push_back(TurkishText::nameSortKey(*fields(i).name));
        std::vector<int> byName(count);
        std::iota(byName.begin(), byName.end(), 0);
        std::sort(byName.begin(), byName.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        qint64 rank = 0;
        for (size_t k = 0; k < count; ++k) {
            if (k > 0 && keys[size_t(byName[k - 1])].compare(keys[size_t(byName[k])]) != 0)
                ++rank;
            rows[size_t(byName[k])].name = quint32(rank);
        }
    }
    if (key == FileSortKey::kind) {
        // The few distinct kinds are put in order once.
        QStringList kinds = kindRanks.keys();
        std::sort(kinds.begin(), kinds.end(),
                  [](const QString &a, const QString &b) { return TurkishText::compareNames(a, b) < 0; });
        qint64 rank = 0;
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            if (k > 0 && TurkishText::compareNames(kinds[k - 1], kinds[k]) != 0)
                ++rank;
            kindRanks[kinds[k]] = rank;
        }
        Parallel::slices(count, threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                rows[i].primary = kindRanks.value(*fields(i).kind);
        });
    }
    for (Row &row : rows) {
        if (key == FileSortKey::name) {
            row.primary = ascending ? qint64(row.name) : -qint64(row.name);
            row.name = 0;
        } else if (!ascending) {
            // Bitwise, so that the smallest number turns around too.
            row.primary = ~row.primary;
        }
    }
    // The row's own place is part of what is sorted, so the split need not keep the order.
    const auto files = std::partition(rows.begin(), rows.end(), [&](const Row &row) { return row.index & folderBit; });
    fsSort(rows.data(), rows.data() + (files - rows.begin()), threads);
    fsSort(rows.data() + (files - rows.begin()), rows.data() + count, threads);
    std::vector<int> order(count);
    Parallel::slices(count, threads, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            order[i] = int(rows[i].index & ~folderBit);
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
    // A search tests every name it walks past: each thread folds them into one buffer.
    thread_local QString buffer;
    TurkishText::foldInto(name, buffer);
    const QString &folded = buffer;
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
