#pragma once

#include "winkeys/WinLayoutSource.h"

#include <optional>

// Reads the condensed KLC text of a Windows layout. Never fails: what it cannot read is skipped.
namespace WinKLCParser {

WinLayoutSource parse(const QString &text);

// A hexadecimal code point that fits in 32 bits and is a Unicode scalar, as one-character text.
std::optional<QString> scalarText(const QString &hex);

} // namespace WinKLCParser
