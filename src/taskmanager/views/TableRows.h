#pragma once

#include <QList>
#include <algorithm>

// Whether new rows name the same items in the same order as the shown ones: a table then
// updates the changed rows in place and keeps selection and scroll, else it resets.
template <typename Row, typename IdOf>
bool sameRowIds(const QList<Row> &shown, const QList<Row> &rows, IdOf idOf)
{
    return std::equal(shown.begin(), shown.end(), rows.begin(), rows.end(),
                      [&idOf](const Row &a, const Row &b) { return idOf(a) == idOf(b); });
}
