#include "ui/FormatMemory.h"

#include <charconv>

namespace {

// std::to_chars ignores the C locale (which QApplication sets from the environment) and rounds
// like printf in the "C" locale: to nearest, ties to even.
QString fmtmemFixed(double value, int decimals, const char *unit)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf, int(res.ptr - buf)) + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace

QString formatMemoryBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t mib = 1048576;
    constexpr std::uint64_t gib = 1073741824;
    if (bytes < 1000 * mib)
        return fmtmemFixed(double(bytes) / double(mib), 0, "MB");
    return fmtmemFixed(double(bytes) / double(gib), 1, "GB");
}
