#include "platform/ParsedKeylayout.h"

#include <QStringList>

namespace {

std::optional<int> keylayoutDecimal(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> keylayoutAttribute(const QMap<QString, QString> &attributes, const char *name)
{
    const auto it = attributes.constFind(QLatin1String(name));
    return it == attributes.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> keylayoutScalar(qulonglong value)
{
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t c = char32_t(value);
    return QString::fromUcs4(&c, 1);
}

int keylayoutModifierMask(const QString &word)
{
    static const QMap<QString, int> masks{
        {QStringLiteral("shift"), 1},       {QStringLiteral("rightShift"), 2},
        {QStringLiteral("anyShift"), 3},    {QStringLiteral("option"), 4},
        {QStringLiteral("rightOption"), 8}, {QStringLiteral("anyOption"), 12},
        {QStringLiteral("control"), 16},    {QStringLiteral("rightControl"), 32},
        {QStringLiteral("anyControl"), 48}, {QStringLiteral("command"), 64},
        {QStringLiteral("caps"), 128},
    };
    return masks.value(word, 0);
}

} // namespace

const QString ParsedKeylayout::deadMarker = QString(QChar(0x2620));

bool KLMods::matches(const QString &keys, KLMods held)
{
    const QStringList words = keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return held.rawValue == 0;
    int covered = 0;
    for (QString word : words) {
        const bool optional = word.endsWith(QLatin1Char('?'));
        if (optional)
            word.chop(1);
        const int mask = keylayoutModifierMask(word);
        if (mask == 0)
            return false;
        if ((held.rawValue & mask) == 0 && !optional)
            return false;
        covered |= held.rawValue & mask;
    }
    return (held.rawValue & ~covered) == 0;
}

QString ParsedKeylayout::decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), pos);
        if (amp < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, amp - pos);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), amp + 1);
        if (semi < 0) {
            out += text.mid(amp);
            break;
        }
        const QString name = text.mid(amp + 1, semi - amp - 1);
        if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (name.startsWith(QLatin1String("#x")) && name.size() > 2) {
            bool ok = false;
            const qulonglong value = name.mid(2).toULongLong(&ok, 16);
            if (ok)
                out += keylayoutScalar(value).value_or(QString());
        } else if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            bool ok = false;
            const qulonglong value = name.mid(1).toULongLong(&ok, 10);
            if (ok)
                out += keylayoutScalar(value).value_or(QString());
        }
        pos = semi + 1;
    }
    return out;
}

std::optional<QMap<QString, QString>> ParsedKeylayout::attributes(const QString &tag, ParseError *error)
{
    const auto fail = [error] {
        if (error)
            *error = ParseError{QStringLiteral("öznitelik")};
        return std::nullopt;
    };
    QMap<QString, QString> result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eq = tag.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            return result;
        const QStringList before = tag.mid(pos, eq - pos).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString name = before.isEmpty() ? QString() : before.last();
        if (eq + 1 >= tag.size() || tag.at(eq + 1) != QLatin1Char('"'))
            return fail();
        const qsizetype close = tag.indexOf(QLatin1Char('"'), eq + 2);
        if (close < 0)
            return fail();
        result.insert(name, decodeEntities(tag.mid(eq + 2, close - eq - 2)));
        pos = close + 1;
    }
}

std::optional<ParsedKeylayout> ParsedKeylayout::parse(const QString &text, ParseError *error)
{
    const auto fail = [error](const char *reason) {
        if (error)
            *error = ParseError{QString::fromUtf8(reason)};
        return std::nullopt;
    };
    ParsedKeylayout layout;
    std::optional<int> currentMap;
    // A plain flag and number: GCC sees a false may-be-uninitialized in an optional here.
    bool inSelect = false;
    int currentSelect = 0;
    std::optional<QString> currentAction;
    bool inTerminators = false;

    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            return fail("kapanmayan etiket");
        QString tag = text.mid(open + 1, close - open - 1);
        pos = close + 1;
        if (tag.startsWith(QLatin1Char('?')) || tag.startsWith(QLatin1Char('!')))
            continue;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag.remove(0, 1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && tag.at(nameEnd) != QLatin1Char(' ') &&
               tag.at(nameEnd) != QLatin1Char('/'))
            ++nameEnd;
        const QString element = tag.left(nameEnd);
        const auto parsedAttributes = attributes(tag, error);
        if (!parsedAttributes)
            return std::nullopt;
        const QMap<QString, QString> &attrs = *parsedAttributes;
        const bool selfClosing = !closing && tag.endsWith(QLatin1Char('/'));

        if (closing) {
            if (element == QLatin1String("keyMap"))
                currentMap.reset();
            else if (element == QLatin1String("action"))
                currentAction.reset();
            else if (element == QLatin1String("terminators"))
                inTerminators = false;
            else if (element == QLatin1String("keyMapSelect"))
                inSelect = false;
            continue;
        }

        if (element == QLatin1String("keyboard")) {
            layout.name = keylayoutAttribute(attrs, "name").value_or(QString());
            layout.id = keylayoutDecimal(keylayoutAttribute(attrs, "id")).value_or(0);
        } else if (element == QLatin1String("modifierMap")) {
            layout.defaultIndex = keylayoutDecimal(keylayoutAttribute(attrs, "defaultIndex")).value_or(0);
        } else if (element == QLatin1String("keyMapSelect")) {
            const auto index = keylayoutDecimal(keylayoutAttribute(attrs, "mapIndex"));
            inSelect = index.has_value();
            currentSelect = index.value_or(0);
        } else if (element == QLatin1String("modifier")) {
            const auto keys = keylayoutAttribute(attrs, "keys");
            if (!inSelect || !keys)
                return fail("modifier");
            layout.selects.append({currentSelect, *keys});
        } else if (element == QLatin1String("keyMap")) {
            const auto index = keylayoutDecimal(keylayoutAttribute(attrs, "index"));
            if (!index)
                return fail("keyMap index");
            layout.maps[*index];
            if (!selfClosing)
                currentMap = *index;
        } else if (element == QLatin1String("key")) {
            const auto code = keylayoutDecimal(keylayoutAttribute(attrs, "code"));
            if (!currentMap || !code)
                return fail("key");
            layout.maps[*currentMap][*code] =
                KeyEntry{keylayoutAttribute(attrs, "output"), keylayoutAttribute(attrs, "action")};
        } else if (element == QLatin1String("action")) {
            const auto id = keylayoutAttribute(attrs, "id");
            if (!id)
                return fail("action");
            layout.actions[*id] = {};
            if (!selfClosing)
                currentAction = *id;
        } else if (element == QLatin1String("terminators")) {
            if (!selfClosing)
                inTerminators = true;
        } else if (element == QLatin1String("when")) {
            const auto state = keylayoutAttribute(attrs, "state");
            if (!state)
                return fail("when");
            if (currentAction)
                layout.actions[*currentAction][*state] =
                    WhenEntry{keylayoutAttribute(attrs, "output"), keylayoutAttribute(attrs, "next")};
            else if (inTerminators)
                layout.terminators[*state] = keylayoutAttribute(attrs, "output").value_or(QString());
        }
    }
    return layout;
}

int ParsedKeylayout::mapIndex(KLMods mods) const
{
    for (const auto &[index, keys] : selects)
        if (KLMods::matches(keys, mods))
            return index;
    return defaultIndex;
}

std::pair<QString, QString> ParsedKeylayout::press(int keyCode, KLMods mods, const QString &state) const
{
    const QString none = QStringLiteral("none");
    const auto map = maps.constFind(mapIndex(mods));
    if (map == maps.constEnd() || !map->contains(keyCode))
        return {QString(), state};
    const KeyEntry entry = map->value(keyCode);
    const QString terminator = state == none ? QString() : terminators.value(state);
    if (entry.output)
        return {terminator + *entry.output, none};
    if (!entry.action)
        return {QString(), none};
    const auto action = actions.constFind(*entry.action);
    if (action == actions.constEnd())
        return {QString(), none};
    if (action->contains(state)) {
        const WhenEntry when = action->value(state);
        return {when.output.value_or(QString()), when.next.value_or(none)};
    }
    if (!action->contains(none))
        return {terminator, none};
    const WhenEntry fromNone = action->value(none);
    return {terminator + fromNone.output.value_or(QString()), fromNone.next.value_or(none)};
}

QString ParsedKeylayout::symbol(int keyCode, KLMods mods) const
{
    const auto [output, next] = press(keyCode, mods, QStringLiteral("none"));
    if (next != QLatin1String("none"))
        return deadMarker + terminators.value(next);
    return output;
}

QString ParsedKeylayout::type(int firstKey, KLMods firstMods, int secondKey, KLMods secondMods) const
{
    const auto [first, state] = press(firstKey, firstMods, QStringLiteral("none"));
    return first + press(secondKey, secondMods, state).first;
}
