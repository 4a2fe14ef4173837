#include "platform/LaunchFlag.h"

#include <algorithm>

namespace {

// Qt's own options, which the windowed program's application object takes out of the command
// line before the flags are read (a session manager restarts a program with "-session"): the
// number of values each takes.
struct QtOption
{
    const char *name;
    int count;
};
constexpr QtOption qtOptions[] = {
    {"-platform", 1},        {"-platformpluginpath", 1}, {"-platformtheme", 1}, {"-plugin", 1},
    {"-qwindowgeometry", 1}, {"-qwindowicon", 1},        {"-qwindowtitle", 1},  {"-session", 1},
    {"-display", 1},         {"-geometry", 1},           {"-style", 1},         {"-stylesheet", 1},
    {"-reverse", 0},         {"-widgetcount", 0},        {"-nograb", 0},        {"-dograb", 0},
};

std::optional<int> qtOptionValues(const QString &argument)
{
    for (const QtOption &option : qtOptions) {
        if (argument == QLatin1String(option.name))
            return option.count;
        // "-style=Fusion": the value in the same argument.
        if (option.count == 1 && argument.startsWith(QLatin1String(option.name) + QLatin1Char('=')))
            return 0;
    }
    return std::nullopt;
}

QString spelled(const LaunchFlag &flag)
{
    QString text = flag.text();
    if (flag.alias)
        text += QLatin1String(", ") + QLatin1String(flag.alias);
    if (*flag.valueText)
        text += QLatin1Char(' ') + QString::fromUtf8(flag.valueText);
    return text;
}

} // namespace

namespace LaunchFlags {

const LaunchFlag *find(const std::vector<LaunchFlagGroup> &table, const QString &argument)
{
    for (const LaunchFlagGroup &group : table)
        for (const LaunchFlag *flag : group.flags)
            if (flag->matches(argument))
                return flag;
    return nullptr;
}

Reading read(const QStringList &arguments, const std::vector<LaunchFlagGroup> &table)
{
    Reading reading;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A plain word, or "-" alone: no flag.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            continue;
        const LaunchFlag *flag = find(table, argument);
        if (!flag) {
            if (const std::optional<int> values = qtOptionValues(argument)) {
                i += *values;
                if (i < arguments.size())
                    continue;
            }
            reading.problem = Reading::Problem::unknown;
            reading.argument = argument;
            return reading;
        }
        const qsizetype left = arguments.size() - 1 - i;
        if (left < flag->count) {
            reading.problem = Reading::Problem::missingValues;
            reading.argument = argument;
            reading.flag = flag;
            return reading;
        }
        // The value the flag takes first, when it takes one.
        const bool takesValue =
            flag->form == LaunchFlag::Form::optional
                ? left > 0 && !arguments.at(i + 1).startsWith(QLatin1String("--"))
                : flag->count > 0;
        if (flag->choices && takesValue &&
            !QString::fromUtf8(flag->choices).split(QLatin1Char('|')).contains(arguments.at(i + 1))) {
            reading.problem = Reading::Problem::badValue;
            reading.argument = argument;
            reading.value = arguments.at(i + 1);
            reading.flag = flag;
            return reading;
        }
        reading.asked.push_back(flag);
        switch (flag->form) {
        case LaunchFlag::Form::exact:
            i += flag->count;
            break;
        case LaunchFlag::Form::optional:
            if (left > 0 && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                ++i;
            break;
        case LaunchFlag::Form::rest:
            return reading;
        }
    }
    return reading;
}

QString problemLine(const Reading &reading, const QString &program)
{
    const QString hint = QStringLiteral(" (bayraklar için: ") + program + QLatin1String(" --help)");
    switch (reading.problem) {
    case Reading::Problem::none:
        return {};
    case Reading::Problem::unknown:
        return program + QStringLiteral(": bilinmeyen bayrak: ") + reading.argument + hint;
    case Reading::Problem::missingValues:
        return program + QStringLiteral(": değeri eksik: ") + reading.flag->text() + QLatin1Char(' ') +
               QString::fromUtf8(reading.flag->valueText) + hint;
    case Reading::Problem::badValue:
        // The flag's own line of the usage says what it takes.
        return program + QStringLiteral(": geçersiz değer: ") + reading.argument + QLatin1Char(' ') + reading.value +
               QStringLiteral(" — ") + spelled(*reading.flag) + QStringLiteral(": ") +
               QString::fromUtf8(reading.flag->help);
    }
    return {};
}

QString usage(const std::vector<LaunchFlagGroup> &table, const QString &program)
{
    // Help lines start in one column; a longer flag puts its help on the next line.
    constexpr qsizetype widest = 30;
    qsizetype column = 0;
    for (const LaunchFlagGroup &group : table)
        for (const LaunchFlag *flag : group.flags)
            column = std::max(column, std::min(spelled(*flag).size(), widest));
    QString text = QStringLiteral("Kullanım: ") + program + QStringLiteral(" [bayrak [değer…]]…\n");
    for (const LaunchFlagGroup &group : table) {
        text += QLatin1Char('\n') + QString::fromUtf8(group.title) + QLatin1String(":\n");
        for (const LaunchFlag *flag : group.flags) {
            const QString left = QLatin1String("  ") + spelled(*flag);
            text += left;
            if (left.size() - 2 > column)
                text += QLatin1Char('\n') + QString(column + 2, QLatin1Char(' '));
            else
                text += QString(column + 2 - left.size(), QLatin1Char(' '));
            text += QLatin1String("  ") + QString::fromUtf8(flag->help) + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace LaunchFlags
