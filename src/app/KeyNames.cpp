#include "app/KeyNames.h"

#include "platform/KeyCodes.h"
#include "platform/KeyboardLayout.h"

#include <QHash>
#include <QLocale>

namespace {

const QHash<quint32, QString> &knSpecialKeys()
{
    static const QHash<quint32, QString> table = {
        {123, QStringLiteral("←")},   {124, QStringLiteral("→")},     {125, QStringLiteral("↓")},
        {126, QStringLiteral("↑")},   {36, KeyNames::enter},          {76, KeyNames::enter},
        {48, KeyNames::tab},          {49, KeyNames::space},          {51, KeyNames::backspace},
        {117, KeyNames::del},         {53, KeyNames::escape},         {115, KeyNames::home},
        {119, KeyNames::end},         {116, KeyNames::pageUp},        {121, KeyNames::pageDown},
        {122, QStringLiteral("F1")},  {120, QStringLiteral("F2")},    {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},  {96, QStringLiteral("F5")},     {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},   {100, QStringLiteral("F8")},    {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")}, {103, QStringLiteral("F11")},   {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")}, {107, QStringLiteral("F14")},   {113, QStringLiteral("F15")},
    };
    return table;
}

const QHash<quint32, QString> &knFallbackCharacters()
{
    static const QHash<quint32, QString> table = {
        {0, QStringLiteral("A")},   {11, QStringLiteral("B")}, {8, QStringLiteral("C")},
        {2, QStringLiteral("D")},   {14, QStringLiteral("E")}, {3, QStringLiteral("F")},
        {5, QStringLiteral("G")},   {4, QStringLiteral("H")},  {34, QStringLiteral("I")},
        {38, QStringLiteral("J")},  {40, QStringLiteral("K")}, {37, QStringLiteral("L")},
        {46, QStringLiteral("M")},  {45, QStringLiteral("N")}, {31, QStringLiteral("O")},
        {35, QStringLiteral("P")},  {12, QStringLiteral("Q")}, {15, QStringLiteral("R")},
        {1, QStringLiteral("S")},   {17, QStringLiteral("T")}, {32, QStringLiteral("U")},
        {9, QStringLiteral("V")},   {13, QStringLiteral("W")}, {7, QStringLiteral("X")},
        {16, QStringLiteral("Y")},  {6, QStringLiteral("Z")},  {29, QStringLiteral("0")},
        {18, QStringLiteral("1")},  {19, QStringLiteral("2")}, {20, QStringLiteral("3")},
        {21, QStringLiteral("4")},  {23, QStringLiteral("5")}, {22, QStringLiteral("6")},
        {26, QStringLiteral("7")},  {28, QStringLiteral("8")}, {25, QStringLiteral("9")},
        {27, QStringLiteral("-")},  {24, QStringLiteral("=")}, {33, QStringLiteral("[")},
        {30, QStringLiteral("]")},  {41, QStringLiteral(";")}, {39, QStringLiteral("'")},
        {43, QStringLiteral(",")},  {47, QStringLiteral(".")}, {44, QStringLiteral("/")},
        {42, QStringLiteral("\\")}, {50, QStringLiteral("`")},
    };
    return table;
}

// The language whose rules upper-case the layout's characters: Turkish and Azerbaijani layouts
// give the dotted capital İ for i, every other layout the plain I.
QLocale knCasingLocale(const KeyboardLayout &layout)
{
    const QString &id = layout.id();
    if (id.startsWith(QLatin1String("xkb:"))) {
        // The XKB layout's short name, a variant in brackets at most after it.
        const QString name = id.mid(4).section(u'(', 0, 0).trimmed().toLower();
        if (name == QLatin1String("tr"))
            return QLocale(QLocale::Turkish, QLocale::Turkey);
        if (name == QLatin1String("az"))
            return QLocale(QLocale::Azerbaijani, QLocale::Azerbaijan);
        return QLocale::c();
    }
    if (id.contains(QLatin1String("Turkish"), Qt::CaseInsensitive))
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    if (id.contains(QLatin1String("Azeri"), Qt::CaseInsensitive))
        return QLocale(QLocale::Azerbaijani, QLocale::Azerbaijan);
    return QLocale::c();
}

} // namespace

namespace KeyNames {

QStringList modifierNames(quint32 mask)
{
    QStringList names;
    if (mask & ModifierMask::control)
        names << control;
    if (mask & ModifierMask::option)
        names << alt;
    if (mask & ModifierMask::shift)
        names << shift;
    if (mask & ModifierMask::command)
        names << super;
    return names;
}

QString qtKeyName(QStringView qtName)
{
    // Qt's own words for the keys (its key sequences' source texts), as this keyboard labels them.
    static const QHash<QString, QString> table = {
        {QStringLiteral("Ctrl"), control},     {QStringLiteral("Alt"), alt},
        {QStringLiteral("Shift"), shift},      {QStringLiteral("Meta"), super},
        {QStringLiteral("Return"), enter},     {QStringLiteral("Enter"), enter},
        {QStringLiteral("Tab"), tab},          {QStringLiteral("Backtab"), tab},
        {QStringLiteral("Space"), space},      {QStringLiteral("Backspace"), backspace},
        {QStringLiteral("Del"), del},          {QStringLiteral("Delete"), del},
        {QStringLiteral("Esc"), escape},       {QStringLiteral("Escape"), escape},
        {QStringLiteral("Home"), home},        {QStringLiteral("End"), end},
        {QStringLiteral("PgUp"), pageUp},      {QStringLiteral("PgDown"), pageDown},
        {QStringLiteral("Ins"), QStringLiteral("Insert")},
        {QStringLiteral("Left"), QStringLiteral("←")},   {QStringLiteral("Right"), QStringLiteral("→")},
        {QStringLiteral("Up"), QStringLiteral("↑")},     {QStringLiteral("Down"), QStringLiteral("↓")},
    };
    return table.value(qtName.toString());
}

QString name(quint32 keyCode)
{
    if (const auto it = knSpecialKeys().constFind(keyCode); it != knSpecialKeys().constEnd())
        return *it;
    if (const auto it = knFallbackCharacters().constFind(keyCode); it != knFallbackCharacters().constEnd())
        return *it;
    return u'#' + QString::number(keyCode);
}

bool isCharacterKey(quint32 keyCode)
{
    return !knSpecialKeys().contains(keyCode);
}

bool isFunctionKey(quint32 keyCode)
{
    switch (keyCode) {
    case 122:
    case 120:
    case 99:
    case 118:
    case 96:
    case 97:
    case 98:
    case 100:
    case 101:
    case 109:
    case 103:
    case 111:
    case 105:
    case 107:
    case 113:
        return true;
    default:
        return false;
    }
}

std::optional<QString> character(quint32 keyCode, const KeyboardLayout &layout)
{
    const auto produced = layout.translate(keyCode);
    if (!produced || produced->isEmpty())
        return std::nullopt;
    return produced->left(4);
}

bool hasControlCharacter(const QString &text)
{
    for (const char32_t scalar : text.toUcs4()) {
        const auto category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

QString layoutName(quint32 keyCode)
{
    const QString fallback = name(keyCode);
    if (!isCharacterKey(keyCode))
        return fallback;
    const auto layout = InputSources::currentLayout();
    if (!layout)
        return fallback;
    const auto produced = character(keyCode, *layout);
    if (!produced || produced->trimmed().isEmpty() || hasControlCharacter(*produced))
        return fallback;
    return knCasingLocale(*layout).toUpper(*produced);
}

} // namespace KeyNames
