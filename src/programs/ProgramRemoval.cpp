#include "programs/ProgramRemoval.h"

#include "platform/Process.h"
#include "platform/ToolPaths.h"
#include "programs/PackageNames.h"
#include "programs/ProgramScan.h"
#include "shared/ShellWord.h"

#include <QDir>
#include <QRegularExpression>
#include <mutex>

namespace {

bool removalInside(const QString &path, const QString &folder)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    return !base.isEmpty() && clean.startsWith(base + QLatin1Char('/'));
}

// Runs a tool with both streams captured into one capped buffer.
ProgramRemoval::Outcome removalRun(const QString &program, const QStringList &arguments, double timeout,
                                   bool englishMessages)
{
    ProgramRemoval::Outcome outcome;
    Process::Launch launch;
    launch.program = program;
    launch.arguments = arguments;
    launch.errorIntoOutput = true;
    if (englishMessages) {
        // apt's lines are read, so they must not come translated.
        QMap<QString, QString> environment;
        for (const QString &name : {QStringLiteral("PATH"), QStringLiteral("HOME")})
            environment.insert(name, qEnvironmentVariable(name.toLatin1().constData()));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        launch.environment = environment;
    }
    auto process = Process::spawn(launch);
    if (!process)
        return outcome;
    QByteArray bytes;
    std::mutex lock;
    const bool timedOut = process->waitCollecting(timeout, process->cappedReader(bytes, &lock),
                                                  Process::discardingReader(), 1.0, 0.5);
    outcome.ran = !timedOut;
    outcome.status = process->terminationStatus();
    outcome.output = QString::fromUtf8(bytes);
    return outcome;
}

} // namespace

namespace ProgramRemoval {

Kind kind(const ProgramInfo &app)
{
    if (app.flatpakID && !app.flatpakID->isEmpty())
        return Kind::flatpak;
    if (app.package && !app.package->isEmpty())
        return Kind::package;
    return Kind::trash;
}

std::optional<QString> refusal(const ProgramInfo &app)
{
    switch (kind(app)) {
    case Kind::package:
        if (PackageNames::isDebianPackage(*app.package))
            return std::nullopt;
        return QStringLiteral("“") + PackageNames::shown(*app.package) +
               QStringLiteral("” geçerli bir Debian paket adı değil; kaldırma komutu çalıştırılmadı.");
    case Kind::flatpak:
        if (PackageNames::isFlatpakID(*app.flatpakID))
            return std::nullopt;
        return QStringLiteral("“") + PackageNames::shown(*app.flatpakID) +
               QStringLiteral(
                   "” geçerli bir Flatpak uygulama kimliği değil; kaldırma komutu çalıştırılmadı.");
    case Kind::trash:
        break;
    }
    return std::nullopt;
}

QStringList commandArguments(const ProgramInfo &app)
{
    if (refusal(app))
        return {};
    switch (kind(app)) {
    case Kind::package:
        return {ToolPaths::path(QStringLiteral("pkexec")),
                ToolPaths::path(QStringLiteral("apt-get")),
                QStringLiteral("remove"),
                QStringLiteral("-y"),
                QStringLiteral("--"),
                *app.package};
    case Kind::flatpak:
        return {ToolPaths::path(QStringLiteral("flatpak")),
                QStringLiteral("uninstall"),
                app.flatpakUser ? QStringLiteral("--user") : QStringLiteral("--system"),
                QStringLiteral("-y"),
                QStringLiteral("--"),
                *app.flatpakID};
    case Kind::trash:
        break;
    }
    return {};
}

QString commandLine(const ProgramInfo &app)
{
    if (refusal(app))
        return {};
    QStringList words;
    switch (kind(app)) {
    case Kind::package:
        words = {QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("remove"),
                 QStringLiteral("-y"),     QStringLiteral("--"),      *app.package};
        break;
    case Kind::flatpak:
        words = {QStringLiteral("flatpak"),
                 QStringLiteral("uninstall"),
                 app.flatpakUser ? QStringLiteral("--user") : QStringLiteral("--system"),
                 QStringLiteral("-y"),
                 QStringLiteral("--"),
                 *app.flatpakID};
        break;
    case Kind::trash:
        return {};
    }
    for (QString &word : words)
        word = ShellWord::quote(word);
    return words.join(QLatin1Char(' '));
}

QStringList trashItems(const ProgramInfo &app, const QString &home)
{
    QStringList items{app.path};
    if (kind(app) != Kind::trash || app.programPath.isEmpty())
        return items;
    const QString program = QDir::cleanPath(app.programPath);
    // Never a folder other things live in: the home's shared ones, or one holding the entry.
    static const QStringList shared = {
        QStringLiteral("bin"),         QStringLiteral(".local"),       QStringLiteral(".local/bin"),
        QStringLiteral(".local/lib"),  QStringLiteral(".local/share"), QStringLiteral(".local/opt"),
        QStringLiteral(".config"),     QStringLiteral(".cache"),       QStringLiteral("Applications"),
        QStringLiteral("Uygulamalar"), QStringLiteral("opt")};
    const QString relative = program.mid(QDir::cleanPath(home).size() + 1);
    if (!removalInside(program, home) || shared.contains(relative) || removalInside(app.path, program) ||
        removalInside(program, app.path) || program == QDir::cleanPath(app.path))
        return items;
    items << app.programPath;
    return items;
}

QStringList removedPackages(const QString &output)
{
    static const QRegularExpression line(QStringLiteral("^Remv (\\S+)"), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

Simulation simulate(const QString &package, double timeout)
{
    Simulation simulation;
    if (!PackageNames::isDebianPackage(package)) {
        simulation.error = QStringLiteral("“") + PackageNames::shown(package) +
                           QStringLiteral("” geçerli bir Debian paket adı değil");
        return simulation;
    }
    const Outcome outcome = removalRun(
        ToolPaths::path(QStringLiteral("apt-get")),
        {QStringLiteral("-s"), QStringLiteral("remove"), QStringLiteral("--"), package}, timeout, true);
    if (!outcome.ran) {
        simulation.error = QStringLiteral("apt-get çalıştırılamadı");
        return simulation;
    }
    static const QRegularExpression errorLine(QStringLiteral("^E: (.*)$"),
                                              QRegularExpression::MultilineOption);
    if (const auto hit = errorLine.match(outcome.output); hit.hasMatch())
        simulation.error = hit.captured(1).trimmed();
    else if (outcome.status != 0)
        simulation.error = QStringLiteral("apt-get çıkış kodu %1").arg(outcome.status);
    simulation.removed = removedPackages(outcome.output);
    for (const QString &name : std::as_const(simulation.removed)) {
        // "name:arch" is the same package.
        if (name != package &&
            name.section(QLatin1Char(':'), 0, 0) != package.section(QLatin1Char(':'), 0, 0))
            simulation.dependents << name;
    }
    return simulation;
}

Outcome run(const ProgramInfo &app, double timeout)
{
    const QStringList arguments = commandArguments(app);
    if (arguments.isEmpty())
        return {};
    Outcome outcome = removalRun(arguments.first(), arguments.mid(1), timeout, false);
    // Only the end of a long transcript is worth showing.
    if (outcome.output.size() > 4000)
        outcome.output = outcome.output.right(4000);
    return outcome;
}

} // namespace ProgramRemoval
