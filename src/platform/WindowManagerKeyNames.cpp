#include "platform/WindowManagerKeyNames.h"

#include "platform/KeyCodes.h"

#include <QHash>
#include <QPair>
#include <QStringList>

namespace WindowManagerKeyNames {

namespace {

const QHash<QString, quint32> &wknKeysyms()
{
    static const QHash<QString, quint32> keys = [] {
        QHash<QString, quint32> table{
            {QStringLiteral("Tab"), KeyCode::tab},
            {QStringLiteral("space"), KeyCode::space},
            {QStringLiteral("Return"), KeyCode::returnKey},
            {QStringLiteral("Escape"), KeyCode::escape},
            {QStringLiteral("BackSpace"), KeyCode::deleteKey},
            {QStringLiteral("Delete"), KeyCode::forwardDelete},
            {QStringLiteral("grave"), KeyCode::grave},
            {QStringLiteral("Home"), KeyCode::home},
            {QStringLiteral("End"), KeyCode::end},
            {QStringLiteral("Prior"), KeyCode::pageUp},
            {QStringLiteral("Page_Up"), KeyCode::pageUp},
            {QStringLiteral("Next"), KeyCode::pageDown},
            {QStringLiteral("Page_Down"), KeyCode::pageDown},
            {QStringLiteral("Left"), KeyCode::left},
            {QStringLiteral("Right"), KeyCode::right},
            {QStringLiteral("Up"), KeyCode::up},
            {QStringLiteral("Down"), KeyCode::down},
            // IceWM's own short names.
            {QStringLiteral("Esc"), KeyCode::escape},
            {QStringLiteral("Del"), KeyCode::forwardDelete},
            {QStringLiteral("Enter"), KeyCode::returnKey},
        };
        const quint32 functionKeys[] = {KeyCode::f1, KeyCode::f2,  KeyCode::f3,  KeyCode::f4,
                                        KeyCode::f5, KeyCode::f6,  KeyCode::f7,  KeyCode::f8,
                                        KeyCode::f9, KeyCode::f10, KeyCode::f11, KeyCode::f12};
        for (int i = 0; i < 12; ++i)
            table.insert(QStringLiteral("F%1").arg(i + 1), functionKeys[i]);
        const QPair<char, quint32> letters[] = {
            {'a', KeyCode::a},      {'b', KeyCode::b},      {'c', KeyCode::c},      {'d', KeyCode::d},
            {'e', KeyCode::e},      {'f', KeyCode::f},      {'g', KeyCode::g},      {'h', KeyCode::h},
            {'i', KeyCode::i},      {'j', KeyCode::j},      {'k', KeyCode::k},      {'l', KeyCode::l},
            {'m', KeyCode::m},      {'n', KeyCode::n},      {'o', KeyCode::o},      {'p', KeyCode::p},
            {'q', KeyCode::q},      {'r', KeyCode::r},      {'s', KeyCode::s},      {'t', KeyCode::t},
            {'u', KeyCode::u},      {'v', KeyCode::v},      {'w', KeyCode::w},      {'x', KeyCode::x},
            {'y', KeyCode::y},      {'z', KeyCode::z},      {'0', KeyCode::digit0}, {'1', KeyCode::digit1},
            {'2', KeyCode::digit2}, {'3', KeyCode::digit3}, {'4', KeyCode::digit4}, {'5', KeyCode::digit5},
            {'6', KeyCode::digit6}, {'7', KeyCode::digit7}, {'8', KeyCode::digit8}, {'9', KeyCode::digit9}};
        for (const auto &[letter, code] : letters) {
            table.insert(QString(QLatin1Char(letter)), code);
            // The key is grabbed whichever case the file writes.
            table.insert(QString(QLatin1Char(letter)).toUpper(), code);
        }
        return table;
    }();
    return keys;
}

} // namespace

std::optional<quint32> keyCode(const QString &name, bool anyCase)
{
    const auto exact = wknKeysyms().constFind(name);
    if (exact != wknKeysyms().constEnd())
        return *exact;
    if (!anyCase)
        return std::nullopt;
    for (auto it = wknKeysyms().constBegin(); it != wknKeysyms().constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return std::nullopt;
}

std::optional<quint32> modifier(const QString &name, const Modifier *names, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        if (name.compare(QLatin1String(names[i].name), Qt::CaseInsensitive) == 0)
            return names[i].mask;
    return std::nullopt;
}

std::optional<KnownWindowManager::Key> key(const QString &text, QChar separator, const Modifier *names,
                                           qsizetype count, bool anyCase)
{
    const QStringList parts = text.trimmed().split(separator);
    if (parts.last().isEmpty())
        return std::nullopt;
    quint32 modifiers = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<quint32> mask = modifier(parts[i], names, count);
        if (!mask)
            return std::nullopt;
        modifiers |= *mask;
    }
    const std::optional<quint32> code = keyCode(parts.last(), anyCase);
    if (!code)
        return std::nullopt;
    return KnownWindowManager::Key{*code, modifiers};
}

} // namespace WindowManagerKeyNames
