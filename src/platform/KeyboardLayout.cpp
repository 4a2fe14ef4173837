#include "platform/KeyboardLayout.h"

#include <QMutex>

namespace {

// Keys that print the same on both layouts: whitespace and the control keys.
QHash<quint32, QString> kbLayoutCommonKeys()
{
    return {
        {36, QStringLiteral("\r")},    {48, QStringLiteral("\t")},   {49, QStringLiteral(" ")},
        {51, QStringLiteral("\b")},    {53, QStringLiteral("\x1b")}, {76, QStringLiteral("\x03")},
        {117, QStringLiteral("\x7f")},
    };
}

QHash<quint32, QString> kbLayoutWith(std::initializer_list<std::pair<quint32, const char *>> keys)
{
    QHash<quint32, QString> table = kbLayoutCommonKeys();
    for (const auto &[code, text] : keys)
        table.insert(code, QString::fromUtf8(text));
    return table;
}

QMutex g_layoutMutex;
bool g_layoutChosen = false;
std::optional<KeyboardLayout> g_currentLayout;

} // namespace

KeyboardLayout::KeyboardLayout(QString id, QString name, QHash<quint32, QString> plain)
    : m_id(std::move(id)), m_name(std::move(name)), m_plain(std::move(plain))
{
}

std::optional<QString> KeyboardLayout::translate(quint32 keyCode) const
{
    const auto it = m_plain.constFind(keyCode);
    if (it == m_plain.constEnd())
        return std::nullopt;
    return *it;
}

const KeyboardLayout &KeyboardLayout::us()
{
    static const KeyboardLayout layout(
        QStringLiteral("com.apple.keylayout.US"), QStringLiteral("ABD"),
        kbLayoutWith({{0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},
                      {7, "x"},  {8, "c"},  {9, "v"},  {10, "§"}, {11, "b"}, {12, "q"}, {13, "w"},
                      {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"}, {18, "1"}, {19, "2"}, {20, "3"},
                      {21, "4"}, {22, "6"}, {23, "5"}, {24, "="}, {25, "9"}, {26, "7"}, {27, "-"},
                      {28, "8"}, {29, "0"}, {30, "]"}, {31, "o"}, {32, "u"}, {33, "["}, {34, "i"},
                      {35, "p"}, {37, "l"}, {38, "j"}, {39, "'"}, {40, "k"}, {41, ";"}, {42, "\\"},
                      {43, ","}, {44, "/"}, {45, "n"}, {46, "m"}, {47, "."}, {50, "`"}}));
    return layout;
}

const KeyboardLayout &KeyboardLayout::turkishQ()
{
    static const KeyboardLayout layout(
        QStringLiteral("com.apple.keylayout.Turkish-QWERTY-PC"), QStringLiteral("Türkçe Q"),
        kbLayoutWith({{0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},   {4, "h"},  {5, "g"},  {6, "z"},
                      {7, "x"},  {8, "c"},  {9, "v"},  {10, "\""}, {11, "b"}, {12, "q"}, {13, "w"},
                      {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"},  {18, "1"}, {19, "2"}, {20, "3"},
                      {21, "4"}, {22, "6"}, {23, "5"}, {24, "-"},  {25, "9"}, {26, "7"}, {27, "*"},
                      {28, "8"}, {29, "0"}, {30, "ü"}, {31, "o"},  {32, "u"}, {33, "ğ"}, {34, "ı"},
                      {35, "p"}, {37, "l"}, {38, "j"}, {39, "i"},  {40, "k"}, {41, "ş"}, {42, ","},
                      {43, "ö"}, {44, "."}, {45, "n"}, {46, "m"},  {47, "ç"}, {50, "<"}}));
    return layout;
}

namespace InputSources {

std::optional<KeyboardLayout> currentLayout()
{
    QMutexLocker lock(&g_layoutMutex);
    if (!g_layoutChosen)
        return KeyboardLayout::us();
    return g_currentLayout;
}

void setCurrentLayout(std::optional<KeyboardLayout> layout)
{
    QMutexLocker lock(&g_layoutMutex);
    g_layoutChosen = true;
    g_currentLayout = std::move(layout);
}

void reset()
{
    QMutexLocker lock(&g_layoutMutex);
    g_layoutChosen = false;
    g_currentLayout.reset();
}

} // namespace InputSources
