#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// One launch flag: its name, the values it takes, its line of help and how a run that asks for
// it goes. Each row is a constant beside the code that reads it (LaunchArgs takes only rows); the
// shell's table lists them all, and the command line is checked against that table at start.
struct LaunchFlag
{
    // How the arguments after the flag are its values.
    enum class Form : std::uint8_t
    {
        exact,    // the next `count` arguments, whatever they look like
        optional, // the next argument, unless there is none or it begins with "--"
        rest,     // at least `count`, and every argument after them
    };
    // Where a flag that prints and ends runs.
    enum class Core : std::uint8_t
    {
        no,  // in the windowed program
        yes, // on Qt Core alone, in the executable itself
    };

    const char *name;
    int count = 0;
    // The values as usage shows them: "<klasör>", "copy|move HEDEF KAYNAK...".
    const char *valueText = "";
    // One line of help, in Turkish.
    const char *help = "";
    // A run that asks for it prints (or tests) and ends without the main window, the tray and the
    // services.
    bool printsAndEnds = false;
    Core core = Core::no;
    Form form = Form::exact;
    // A short spelling of the same flag ("-h").
    const char *alias = nullptr;
    // The words its first value may be, "|" between them ("apps|formulae|orphans"); null for any.
    const char *choices = nullptr;

    QLatin1String text() const { return QLatin1String(name); }
    // The arguments equal to this flag.
    bool matches(const QString &argument) const
    {
        return argument == text() || (alias && argument == QLatin1String(alias));
    }
};

// The flags of one module (or of the application itself), as usage groups them.
struct LaunchFlagGroup
{
    const char *title;
    std::vector<const LaunchFlag *> flags;
};

namespace LaunchFlags {

// A command line read against a table, from the first argument after the program to the last.
// Every argument is a flag of the table, a value of the flag before it, one of Qt's own options
// (the windowed program's application object takes them out), or a plain word, which is left
// alone as before.
struct Reading
{
    enum class Problem : std::uint8_t
    {
        none,
        unknown,
        missingValues,
        badValue, // a value the flag's choices do not name
    };
    // The first argument that is wrong: a flag not in the table, one short of its values, or one
    // whose value is none of its choices (`value`).
    Problem problem = Problem::none;
    QString argument;
    QString value;
    const LaunchFlag *flag = nullptr;
    // The flags present, in order, up to the first problem.
    std::vector<const LaunchFlag *> asked;
};
Reading read(const QStringList &arguments, const std::vector<LaunchFlagGroup> &table);

// The one line that says what is wrong and where to look.
QString problemLine(const Reading &reading, const QString &program);
// The usage, grouped as the table is.
QString usage(const std::vector<LaunchFlagGroup> &table, const QString &program);

// The row of `table` that `argument` names, if any.
const LaunchFlag *find(const std::vector<LaunchFlagGroup> &table, const QString &argument);

} // namespace LaunchFlags
