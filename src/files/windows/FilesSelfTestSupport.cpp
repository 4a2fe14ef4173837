#include "files/windows/FilesSelfTestSupport.h"

#include "platform/LaunchArgs.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace FilesSelfTestSupport {

namespace {

bool selfTestUnderTmp(const QString &path)
{
    return path.startsWith(QLatin1String("/private/tmp/")) || path.startsWith(QLatin1String("/tmp/"));
}

} // namespace

std::optional<QString> scratchFolder(const QString &argument)
{
    if (argument.isEmpty())
        return std::nullopt;
    const QString standard = QDir::cleanPath(
        QDir::isAbsolutePath(argument) ? argument : QDir::current().absoluteFilePath(argument));
    if (!selfTestUnderTmp(standard))
        return std::nullopt;
    // A link under /tmp may lead anywhere: an existing folder is judged where it really is.
    const QFileInfo info(standard);
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        if (!selfTestUnderTmp(real + QLatin1Char('/')) || real == QLatin1String("/tmp") ||
            real == QLatin1String("/private/tmp"))
            return std::nullopt;
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(real).constData(), &st) != 0 || st.st_uid != ::getuid())
            return std::nullopt;
    }
    return standard;
}

std::optional<QString> requestedScratch(const LaunchFlag &flag)
{
    const std::optional<QString> given = LaunchArgs::value(flag);
    if (!given)
        return std::nullopt;
    std::optional<QString> scratch = scratchFolder(*given);
    if (!scratch) {
        printLine(QStringLiteral("yalnız /tmp altında"));
        exitProcess(2);
    }
    return scratch;
}

QString quotedList(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts) {
        QString escaped;
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '"':
            case '\'':
            case '\\':
                escaped += QLatin1Char('\\');
                escaped += c;
                break;
            case '\n':
                escaped += QLatin1String("\\n");
                break;
            case '\r':
                escaped += QLatin1String("\\r");
                break;
            case '\t':
                escaped += QLatin1String("\\t");
                break;
            default:
                escaped += c;
            }
        }
        quoted.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString resultLine(bool passed, const QString &name, const QStringList &errors)
{
    if (passed)
        return QStringLiteral("✓ ") + name;
    return QStringLiteral("✗ ") + name + QStringLiteral("  hatalar: ") + quotedList(errors);
}

namespace {
std::function<void(int)> g_selfTestExit;
std::function<void(const QString &)> g_selfTestPrint;
} // namespace

void setExitHandler(std::function<void(int)> handler)
{
    g_selfTestExit = std::move(handler);
}

void setPrintHandler(std::function<void(const QString &)> handler)
{
    g_selfTestPrint = std::move(handler);
}

namespace {

void endProcess(int status, bool exitHandlers)
{
    if (g_selfTestExit) {
        g_selfTestExit(status);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (exitHandlers)
        std::exit(status);
    std::_Exit(status);
}

} // namespace

void exitProcess(int status)
{
    endProcess(status, true);
}

void endPrint(int status)
{
    endProcess(status, false);
}

void finish(const QString &prefix, int total, int failures)
{
    printLine(prefix + QString::number(total - failures) + QLatin1Char('/') + QString::number(total) +
              QStringLiteral(" geçti"));
    exitProcess(failures == 0 ? 0 : 1);
}

void printLine(const QString &line)
{
    if (g_selfTestPrint) {
        g_selfTestPrint(line);
        return;
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace FilesSelfTestSupport
