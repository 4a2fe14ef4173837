#include "winkeys/WinKLCParser.h"

#include <QStringList>

namespace {

enum class KlcSection
{
    none,
    shift,
    layout,
    dead
};

std::optional<int> klcInt(const QString &field, int base)
{
    bool ok = false;
    const int value = field.toInt(&ok, base);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// An output field: "-1" is none (handled by the caller), "…@" a dead key, four or more
// characters reading as a scalar that scalar, anything else the field itself.
WinKeyOutput klcOutput(QString field)
{
    WinKeyOutput out;
    if (field.endsWith(QLatin1Char('@'))) {
        out.dead = true;
        field.chop(1);
    }
    if (field.size() >= 4)
        if (const auto scalar = WinKLCParser::scalarText(field)) {
            out.text = *scalar;
            return out;
        }
    out.text = field;
    return out;
}

} // namespace

std::optional<QString> WinKLCParser::scalarText(const QString &hex)
{
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok || hex.isEmpty() || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')) ||
        value > 0xFFFFFFFFull)
        return std::nullopt;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t scalar = char32_t(value);
    return QString::fromUcs4(&scalar, 1);
}

WinLayoutSource WinKLCParser::parse(const QString &text)
{
    WinLayoutSource source;
    KlcSection section = KlcSection::none;
    QList<int> shiftStates;
    std::optional<QString> currentDead;

    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (const qsizetype slash = line.indexOf(QLatin1Char('/')); slash >= 0)
            line.truncate(slash);
        QStringList fields;
        for (const QString &part : line.split(QLatin1Char('\t')))
            for (const QString &field : part.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                fields.append(field);
        if (fields.isEmpty())
            continue;

        const QString &first = fields.first();
        if (first == QLatin1String("SHIFTSTATE")) {
            section = KlcSection::shift;
            continue;
        }
        if (first == QLatin1String("LAYOUT")) {
            section = KlcSection::layout;
            continue;
        }
        if (first == QLatin1String("DEADKEY")) {
            section = KlcSection::dead;
            currentDead = fields.size() > 1 ? scalarText(fields.at(1)) : std::nullopt;
            if (currentDead)
                source.deadKeys.insert(*currentDead, {});
            continue;
        }

        switch (section) {
        case KlcSection::none:
            break;
        case KlcSection::shift:
            if (const auto state = klcInt(first, 10))
                shiftStates.append(*state);
            break;
        case KlcSection::layout: {
            if (fields.size() < 3)
                break;
            const auto scan = klcInt(fields.at(0), 16);
            const auto cap = klcInt(fields.at(2), 10);
            if (!scan || !cap)
                break;
            WinKeyEntry entry;
            entry.scancode = *scan;
            entry.vk = fields.at(1);
            entry.cap = *cap;
            for (qsizetype k = 0; k + 3 < fields.size(); ++k) {
                if (k >= shiftStates.size() || fields.at(k + 3) == QLatin1String("-1"))
                    continue;
                entry.outputs.insert(shiftStates.at(k), klcOutput(fields.at(k + 3)));
            }
            source.keys.insert(entry.scancode, entry);
            break;
        }
        case KlcSection::dead: {
            if (!currentDead || fields.size() < 2)
                break;
            const auto base = scalarText(fields.at(0));
            const auto result = scalarText(fields.at(1));
            if (base && result)
                source.deadKeys[*currentDead].insert(*base, *result);
            break;
        }
        }
    }
    return source;
}
