#pragma once

#include <QString>

// Quoting of one word for a POSIX shell, for command lines the user reads or copies.
namespace ShellWord {

// The word unchanged when it is not empty and every character is a letter, mark or digit (any
// script) or one of / . _ - + : @ %; otherwise the word in single quotes, each single quote
// inside written as '\'' (so the empty word becomes '').
QString quote(const QString &word);

// A letter, mark or digit of any script.
bool isAlphanumeric(char32_t c);

} // namespace ShellWord
