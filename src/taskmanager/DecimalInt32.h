#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

// A decimal 32-bit signed integer: an optional sign, then digits only, in range.
inline std::optional<qint32> parseDecimalInt32(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i >= text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return qint32(value);
}
