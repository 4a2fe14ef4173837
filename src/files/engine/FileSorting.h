#pragma once

#include <QCollatorSortKey>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

enum class FileSortKey
{
    name,
    date,
    kind,
    size
};

namespace FileSortKeys {
QString rawValue(FileSortKey key);
std::optional<FileSortKey> fromRawValue(const QString &text); // exact text only
QString title(FileSortKey key);
const QList<FileSortKey> &allCases();
} // namespace FileSortKeys

// What the sort looks at for one entry; size -1 for folders.
struct SortableEntry
{
    QString name;
    bool isDirectory = false;
    QDateTime date;
    QString kind;
    qint64 size = 0;
    // The name's place among the entries of one folder read (`rankSet`, 0 for none): when every
    // entry has one of the same read, names are ordered by these numbers alone.
    qint64 nameRank = -1;
    quint64 rankSet = 0;
};

namespace FileSorting {

// Folders first in both directions; then the key; ties by name ascending.
bool areInIncreasingOrder(const SortableEntry &a, const SortableEntry &b, FileSortKey key, bool ascending);
// Stable sort by that order.
std::vector<SortableEntry> sorted(std::vector<SortableEntry> entries, FileSortKey key, bool ascending);
// The permutation that sorts `entries` (indexes into it), for callers that sort their own rows.
std::vector<int> sortedOrder(const std::vector<SortableEntry> &entries, FileSortKey key, bool ascending);

// What the sort reads of row i, pointing into the caller's own data (nothing is copied).
struct SortFields
{
    bool isDirectory = false;
    qint64 size = 0; // -1 for folders
    const QDateTime *date = nullptr;
    const QString *name = nullptr;
    const QString *kind = nullptr;
    qint64 nameRank = -1;
    quint64 rankSet = 0;
};
// The same order over `count` rows described by `fields`: a name key is made only when the rows
// are not all numbered by one folder read, and a kind key only per distinct kind.
std::vector<int> sortedOrder(size_t count, const std::function<SortFields(size_t)> &fields, FileSortKey key,
                             bool ascending);

} // namespace FileSorting

namespace NameFilter {

// The search field's text made ready once for many names: trimmed, folded, and as a wildcard
// pattern split into characters.
class Query
{
public:
    explicit Query(const QString &query);
    bool matches(const QString &name) const;

private:
    bool m_empty = true;
    bool m_wildcard = false;
    QString m_folded;
    QStringList m_pattern;    // the folded pattern's characters
    bool m_simple = false;    // every pattern character is one code unit of its own
};

// The search field's filter: substring, or a whole-name wildcard when "*" or "?" appears.
bool matches(const QString &name, const QString &query);
// "*" any run, "?" one character, over grapheme clusters.
bool wildcardMatch(const QString &text, const QString &pattern);
} // namespace NameFilter

namespace TypeSelect {
// The first row from `from` (wrapping) whose name begins with the prefix.
std::optional<int> match(const QString &prefix, const QStringList &names, int from);
} // namespace TypeSelect
