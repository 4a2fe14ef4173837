#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace JoinedWords {

// One field of every row of a table, joined by "|" at compile time: a launch flag's `choices`
// (and its `valueText`) made from the very list its reader knows. `.data()` is the text.
template <const auto &rows, auto field>
constexpr auto of()
{
    constexpr std::size_t size = [] {
        std::size_t n = 0;
        for (const auto &row : rows)
            n += std::char_traits<char>::length(row.*field) + 1; // a "|" after each, or the end
        return n;
    }();
    std::array<char, (size > 0 ? size : 1)> text{};
    std::size_t at = 0;
    for (const auto &row : rows) {
        if (at > 0)
            text[at++] = '|';
        for (const char *c = row.*field; *c; ++c)
            text[at++] = *c;
    }
    return text;
}

} // namespace JoinedWords
