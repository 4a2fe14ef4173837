#include "winkeys/KeyTable.h"

#include "winkeys/WinLayoutGenerator.h"
#include "winkeys/WinScanMap.h"

namespace {

QString keyTableText(const WinKeyEntry &row, int state)
{
    const auto it = row.outputs.constFind(state);
    if (it == row.outputs.constEnd())
        return QString();
    return it->dead ? ParsedKeylayout::deadMarker + it->text : it->text;
}

} // namespace

KeyTable::KeyTable(const WinLayoutSource &source, MacKeyboardKind keyboard)
{
    for (const WinKeyEntry &row : source.keys) {
        const auto code = WinScanMap::macKeyCode(row.scancode, keyboard);
        if (!code || *code == 49 || *code == 65)
            continue;
        keys[*code] = {{Combo::base, keyTableText(row, 0)},
                       {Combo::shift, keyTableText(row, 1)},
                       {Combo::alt, keyTableText(row, 6)},
                       {Combo::shiftAlt, keyTableText(row, 7)}};
    }
}

KeyTable::KeyTable(const ParsedKeylayout &parsed, KLMods alt)
{
    QList<int> codes;
    for (const auto &map : parsed.maps)
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            if (isCharacterKey(it.key()) && !codes.contains(it.key()))
                codes.append(it.key());
    for (int code : codes)
        keys[code] = {{Combo::base, parsed.symbol(code, KLMods())},
                      {Combo::shift, parsed.symbol(code, KLMods(KLMods::shift))},
                      {Combo::alt, parsed.symbol(code, alt)},
                      {Combo::shiftAlt, parsed.symbol(code, alt | KLMods(KLMods::shift))}};
}

std::optional<KeyTable::Found> KeyTable::find(const QString &symbol) const
{
    const QString deadForm = ParsedKeylayout::deadMarker + symbol;
    for (Combo combo : allCombos)
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            const QString text = it->value(combo);
            if (text == symbol)
                return Found{it.key(), combo, false};
            if (text == deadForm)
                return Found{it.key(), combo, true};
        }
    return std::nullopt;
}

QString KeyTable::keycap(int keyCode) const
{
    QString text = keys.value(keyCode).value(Combo::base);
    text.remove(ParsedKeylayout::deadMarker);
    if (text == QStringLiteral("i"))
        return QStringLiteral("İ");
    if (text == QStringLiteral("ı"))
        return QStringLiteral("I");
    return text.toUpper();
}

std::optional<QString> KeyTable::label(const QString &symbol, bool windowsNames) const
{
    const auto found = find(symbol);
    if (!found)
        return std::nullopt;
    QString prefix;
    switch (found->combo) {
    case Combo::base:
        break;
    case Combo::shift:
        prefix = windowsNames ? QStringLiteral("Shift+") : QStringLiteral("⇧");
        break;
    case Combo::alt:
        prefix = windowsNames ? QStringLiteral("AltGr+") : QStringLiteral("⌥");
        break;
    case Combo::shiftAlt:
        prefix = windowsNames ? QStringLiteral("Shift+AltGr+") : QStringLiteral("⇧⌥");
        break;
    }
    QString result = prefix + keycap(found->keyCode);
    if (found->dead)
        result += QStringLiteral(" → Boşluk");
    return result;
}

bool KeyTable::isCharacterKey(int keyCode)
{
    return keyCode <= 63 && !WinLayoutGenerator::fixedKeys().contains(keyCode);
}

const QStringList &KeyTable::developerSymbols()
{
    static const QStringList symbols{
        QStringLiteral("@"), QStringLiteral("#"), QStringLiteral("$"),  QStringLiteral("{"),
        QStringLiteral("}"), QStringLiteral("["), QStringLiteral("]"),  QStringLiteral("\\"),
        QStringLiteral("|"), QStringLiteral("~"), QStringLiteral("`"),  QStringLiteral("^"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""), QStringLiteral("'"),
        QStringLiteral("&"), QStringLiteral("€"),
    };
    return symbols;
}
