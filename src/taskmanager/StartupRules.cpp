#include "taskmanager/StartupRules.h"

#include "shared/ShellWord.h"

#include <cmath>
#include <cstdio>

namespace {

// The C library's rounding (half to even on the binary value), with a decimal comma whatever the
// locale says.
QString printfText(const char *format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer).replace(u'.', u',');
}

} // namespace

namespace StartupImpactEstimate {

StartupImpact impact(StartupState state, bool runAtLoad, bool keepAlive, const StartupMetrics &metrics)
{
    if (state == StartupState::off || state == StartupState::disabled || state == StartupState::notLoaded)
        return StartupImpact::none;
    const StartupImpact base = runAtLoad && keepAlive ? StartupImpact::medium : StartupImpact::low;
    if (state == StartupState::loaded || state == StartupState::unknown)
        return base;
    std::optional<double> memory;
    if (metrics.resident)
        memory = double(*metrics.resident) / 1048576.0;
    std::optional<double> cpu;
    if (metrics.cpuSeconds && metrics.uptime && *metrics.uptime > 30.0)
        cpu = *metrics.cpuSeconds / *metrics.uptime * 100.0;
    if ((memory && *memory >= 300) || (cpu && *cpu >= 5.0))
        return StartupImpact::high;
    if ((memory && *memory >= 60) || (cpu && *cpu >= 1.0))
        return StartupImpact::medium;
    return base;
}

QString detail(const StartupMetrics &metrics, bool runAtLoad, bool keepAlive, bool atBoot)
{
    QStringList parts;
    if (metrics.resident)
        parts << QStringLiteral("bellek ") + memoryText(*metrics.resident);
    if (metrics.cpuSeconds && metrics.uptime && *metrics.uptime > 30.0)
        parts << QStringLiteral("ortalama işlemci ") + percentText(*metrics.cpuSeconds / *metrics.uptime * 100.0);
    if (runAtLoad)
        parts << (atBoot ? QStringLiteral("açılışta başlar") : QStringLiteral("oturum açılınca başlar"));
    if (keepAlive)
        parts << QStringLiteral("sürekli çalışır");
    if (parts.isEmpty())
        return QStringLiteral("Tahmini");
    return QStringLiteral("Tahmini: ") + parts.join(QStringLiteral(", "));
}

QString memoryText(quint64 bytes)
{
    const double m = double(bytes) / 1048576.0;
    if (m >= 1000)
        return printfText("%.1f GB", m / 1024.0);
    return QString::number(qint64(std::round(m))) + QStringLiteral(" MB");
}

QString percentText(double percent)
{
    return u'%' + printfText(percent < 10 ? "%.1f" : "%.0f", percent);
}

} // namespace StartupImpactEstimate

namespace StartupCommands {

namespace {

QString target(const QString &label, quint32 uid)
{
    return guiDomain(uid) + u'/' + label;
}

const QString launchctl = QStringLiteral("/bin/launchctl");

} // namespace

const QString invalidLabelText = QStringLiteral("Geçersiz etiket.");

QString guiDomain(quint32 uid)
{
    return QStringLiteral("gui/") + QString::number(uid);
}

bool labelUsable(const QString &label)
{
    if (label.isEmpty())
        return false;
    for (QChar c : label) {
        const QChar::Category kind = c.category();
        if (c == u'/' || c.isSpace() || kind == QChar::Other_Control || kind == QChar::Other_Format)
            return false;
    }
    return true;
}

QList<CommandLine> disable(const QString &label, quint32 uid)
{
    if (!labelUsable(label))
        return {};
    return {{launchctl, QStringLiteral("disable"), target(label, uid)},
            {launchctl, QStringLiteral("bootout"), target(label, uid)}};
}

QList<CommandLine> enable(const QString &label, const QString &plistPath, quint32 uid)
{
    if (!labelUsable(label))
        return {};
    return {{launchctl, QStringLiteral("enable"), target(label, uid)},
            {launchctl, QStringLiteral("bootstrap"), guiDomain(uid), plistPath}};
}

QString describe(const QList<CommandLine> &lines)
{
    QStringList out;
    for (const CommandLine &line : lines) {
        if (line.isEmpty()) {
            out << QString();
            continue;
        }
        // Shown by the tool's name, wherever the tool lies.
        QStringList words{line.first().section(u'/', -1)};
        for (qsizetype i = 1; i < line.size(); ++i)
            words << ShellWord::quote(line.at(i));
        out << words.join(u' ');
    }
    return out.join(u'\n');
}

const QString kSystemctl = QStringLiteral("/usr/bin/systemctl");

QList<CommandLine> unitDisable(const QString &unit, bool now)
{
    if (!labelUsable(unit))
        return {};
    CommandLine line{kSystemctl, QStringLiteral("--user"), QStringLiteral("disable")};
    if (now)
        line << QStringLiteral("--now");
    return {line << unit};
}

QList<CommandLine> unitEnable(const QString &unit, bool masked, bool now)
{
    if (!labelUsable(unit))
        return {};
    QList<CommandLine> lines;
    if (masked)
        lines << CommandLine{kSystemctl, QStringLiteral("--user"), QStringLiteral("unmask"), unit};
    CommandLine line{kSystemctl, QStringLiteral("--user"), QStringLiteral("enable")};
    if (now)
        line << QStringLiteral("--now");
    lines << (line << unit);
    return lines;
}

bool succeeded(const CommandLine &line, int status)
{
    if (status == 0)
        return true;
    if (line.size() < 2)
        return false;
    if (line.at(1) == QLatin1String("bootout"))
        return status == 3 || status == 113;
    if (line.at(1) == QLatin1String("bootstrap"))
        return status == 17 || status == 37;
    return false;
}

bool isGenericBootstrapFailure(const CommandLine &line, int status)
{
    return status == 5 && line.size() >= 2 && line.at(1) == QLatin1String("bootstrap");
}

} // namespace StartupCommands

namespace StartupFormat {

QString friendlyName(const QString &label)
{
    QStringList pieces = label.split(u'.', Qt::SkipEmptyParts);
    static const QStringList heads{QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"),
                                   QStringLiteral("io"),  QStringLiteral("us"),  QStringLiteral("de"),
                                   QStringLiteral("co"),  QStringLiteral("app"), QStringLiteral("dev")};
    if (pieces.size() >= 3 && heads.contains(pieces.first()))
        pieces.remove(0, 2);
    return pieces.join(u' ');
}

} // namespace StartupFormat
