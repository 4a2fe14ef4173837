#include "winkeys/WinScanMap.h"

namespace WinScanMap {

const QMap<int, int> &table()
{
    static const QMap<int, int> map{
        {0x02, 18}, {0x03, 19}, {0x04, 20}, {0x05, 21}, {0x06, 23}, {0x07, 22}, {0x08, 26}, {0x09, 28},
        {0x0a, 25}, {0x0b, 29}, {0x0c, 27}, {0x0d, 24}, {0x10, 12}, {0x11, 13}, {0x12, 14}, {0x13, 15},
        {0x14, 17}, {0x15, 16}, {0x16, 32}, {0x17, 34}, {0x18, 31}, {0x19, 35}, {0x1a, 33}, {0x1b, 30},
        {0x1e, 0},  {0x1f, 1},  {0x20, 2},  {0x21, 3},  {0x22, 5},  {0x23, 4},  {0x24, 38}, {0x25, 40},
        {0x26, 37}, {0x27, 41}, {0x28, 39}, {0x2b, 42}, {0x2c, 6},  {0x2d, 7},  {0x2e, 8},  {0x2f, 9},
        {0x30, 11}, {0x31, 45}, {0x32, 46}, {0x33, 43}, {0x34, 47}, {0x35, 44}, {0x39, 49}, {0x53, 65},
    };
    return map;
}

std::optional<int> macKeyCode(int scancode, MacKeyboardKind kind)
{
    const bool iso = kind == MacKeyboardKind::iso;
    if (scancode == 0x29)
        return iso ? 10 : 50;
    if (scancode == 0x56)
        return iso ? 50 : 10;
    const auto it = table().constFind(scancode);
    return it == table().constEnd() ? std::nullopt : std::optional<int>(*it);
}

const QList<QList<int>> &rows()
{
    static const QList<QList<int>> keyRows{
        {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d},
        {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b},
        {0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2b},
        {0x56, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35},
    };
    return keyRows;
}

QString xkbKeyName(int scancode)
{
    static const QMap<int, QString> names = [] {
        QMap<int, QString> map{{0x29, QStringLiteral("TLDE")}, {0x2b, QStringLiteral("BKSL")},
                               {0x56, QStringLiteral("LSGT")}, {0x39, QStringLiteral("SPCE")},
                               {0x53, QStringLiteral("KPDL")}};
        // The rows run on without gaps: AE01-AE12, AD01-AD12, AC01-AC11, AB01-AB10.
        const struct
        {
            char row;
            int first;
            int count;
        } rows[] = {{'E', 0x02, 12}, {'D', 0x10, 12}, {'C', 0x1e, 11}, {'B', 0x2c, 10}};
        for (const auto &row : rows)
            for (int i = 0; i < row.count; ++i)
                map.insert(row.first + i, QStringLiteral("A%1%2").arg(QLatin1Char(row.row)).arg(i + 1, 2, 10,
                                                                                           QLatin1Char('0')));
        return map;
    }();
    return names.value(scancode);
}

} // namespace WinScanMap
