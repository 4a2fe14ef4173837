#include "contextmenu/FinderExtensionRegistry.h"

#include "app/RunCapturingOutput.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/ToolPaths.h"

#include <atomic>

namespace {

std::atomic<int> g_managementRequests{0};

QString trimBlanksAndTabs(const QString &line)
{
    qsizetype a = 0;
    qsizetype b = line.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (a < b && blank(line.at(a)))
        ++a;
    while (b > a && blank(line.at(b - 1)))
        --b;
    return line.mid(a, b - a);
}

} // namespace

QString toString(FinderExtensionState state)
{
    switch (state) {
    case FinderExtensionState::unknown:
        return QStringLiteral("unknown");
    case FinderExtensionState::notRegistered:
        return QStringLiteral("notRegistered");
    case FinderExtensionState::disabled:
        return QStringLiteral("disabled");
    case FinderExtensionState::enabled:
        return QStringLiteral("enabled");
    }
    return QString();
}

namespace FinderExtensionRegistry {

FinderExtensionState stateFromRegistryOutput(const QString &output, const QString &extensionID)
{
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.contains(extensionID, Qt::CaseSensitive))
            continue;
        return trimBlanksAndTabs(line).startsWith(QLatin1Char('+')) ? FinderExtensionState::enabled
                                                                    : FinderExtensionState::disabled;
    }
    return FinderExtensionState::notRegistered;
}

FinderExtensionState query(const QString &extensionID)
{
    const QString output = runCapturingOutput(ToolPaths::path(QStringLiteral("pluginkit")),
                                              {QStringLiteral("-m"), QStringLiteral("-i"), extensionID});
    return stateFromRegistryOutput(output, extensionID);
}

void registerBundle(const QString &bundlePath)
{
    runCapturingOutput(ToolPaths::path(QStringLiteral("pluginkit")), {QStringLiteral("-a"), bundlePath});
}

std::optional<QString> bundlePath()
{
    const std::optional<Bundle> &main = Bundle::main();
    if (!main)
        return std::nullopt;
    const QString path = main->path() + QLatin1Char('/') + bundleRelativePath;
    if (!FileSystem::exists(path))
        return std::nullopt;
    return path;
}

void showManagementInterface()
{
    ++g_managementRequests;
    Log::info(QStringLiteral("contextmenu"), QStringLiteral("uzantı yönetim ekranı istendi"));
}

int managementInterfaceRequests()
{
    return g_managementRequests.load();
}

} // namespace FinderExtensionRegistry
