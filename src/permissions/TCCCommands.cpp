#include "permissions/TCCCommands.h"

#include "permissions/PortalEntries.h"
#include "permissions/TCCCatalog.h"
#include "platform/ToolPaths.h"
#include "shared/ShellWord.h"

#include <algorithm>

namespace {

bool tccCommandsIsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
           u == u'-' || u == u'_';
}

// A word that tccutil will take as a value: the bundle identifier's character set, and no
// leading "-", which tccutil would read as an option.
bool tccCommandsIsPlainWord(const QString &text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength || text.startsWith(QLatin1Char('-')))
        return false;
    return std::all_of(text.cbegin(), text.cend(), tccCommandsIsWordChar);
}

QString tccCommandsProgram()
{
    return ToolPaths::path(QStringLiteral("tccutil"));
}

} // namespace

namespace TCCCommands {

bool isValidBundleID(const QString &text)
{
    return tccCommandsIsPlainWord(text, 255);
}

std::optional<QStringList> resetArguments(const TCCEntry &entry)
{
    if (entry.clientType != 0)
        return std::nullopt;
    const TCCServiceInfo info = TCCCatalog::info(entry.service);
    const auto shortName = info.shortName();
    // The service name comes from the database too: the same rule keeps it from reading as an option.
    if (!shortName || !tccCommandsIsPlainWord(*shortName, 255))
        return std::nullopt;
    if (!isValidBundleID(entry.client))
        return std::nullopt;
    return QStringList{tccCommandsProgram(), QStringLiteral("reset"), *shortName, entry.client};
}

std::optional<QStringList> resetAllArguments(const QString &bundleID)
{
    if (!isValidBundleID(bundleID))
        return std::nullopt;
    return QStringList{tccCommandsProgram(), QStringLiteral("reset"), QStringLiteral("All"), bundleID};
}

QString displayText(const QStringList &argv)
{
    if (argv.isEmpty())
        return QString();
    // The program by its name, as a user would type it.
    QStringList words{PortalEntries::isResetCommand(argv) ? argv.first() : QStringLiteral("tccutil")};
    for (qsizetype i = 1; i < argv.size(); ++i)
        words << ShellWord::quote(argv.at(i));
    return words.join(QLatin1Char(' '));
}

} // namespace TCCCommands
