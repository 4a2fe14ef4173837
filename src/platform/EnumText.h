#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// An enumeration's texts (stored names, headings) as one table of {value, text} pairs, written
// with std::to_array so the table says its own length, and the lookups every such table needs.
template <typename E>
struct EnumText
{
    E value;
    const char16_t *text;
};

namespace EnumTexts {

// The value's text; empty when the table has no row for it.
template <typename E, std::size_t N>
QString toText(const std::array<EnumText<E>, N> &table, E value)
{
    for (const auto &row : table) {
        if (row.value == value)
            return QStringView(row.text).toString();
    }
    return {};
}

// The value whose text is exactly `text` (case counts); none for any other text.
template <typename E, std::size_t N>
std::optional<E> fromText(const std::array<EnumText<E>, N> &table, QStringView text)
{
    for (const auto &row : table) {
        if (text == QStringView(row.text))
            return row.value;
    }
    return std::nullopt;
}

// The values in the table's order.
template <typename E, std::size_t N>
QList<E> values(const std::array<EnumText<E>, N> &table)
{
    QList<E> list;
    list.reserve(qsizetype(N));
    for (const auto &row : table)
        list.append(row.value);
    return list;
}

// The texts in the table's order.
template <typename E, std::size_t N>
QList<QString> texts(const std::array<EnumText<E>, N> &table)
{
    QList<QString> list;
    list.reserve(qsizetype(N));
    for (const auto &row : table)
        list.append(QStringView(row.text).toString());
    return list;
}

} // namespace EnumTexts
