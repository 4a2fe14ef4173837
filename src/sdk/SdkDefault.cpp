#include "sdk/SdkDefault.h"

#include "env/PathAnalysis.h"
#include "platform/FileSystem.h"
#include "programs/ShellWord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

namespace SdkDefault {

std::optional<SdkInstall> current(SdkLanguage lang, const QList<SdkInstall> &installs,
                                  const EnvConfig &config, const QString &home)
{
    if (lang == SdkLanguage::java) {
        for (const EnvVar &var : config.vars) {
            if (var.name != QLatin1String("JAVA_HOME"))
                continue;
            const QString value = PathAnalysis::normalize(var.value, home);
            for (const SdkInstall &install : installs)
                if (PathAnalysis::normalize(install.home, home) == value)
                    return install;
            break;
        }
    }
    for (const QString &entry : config.path) {
        const QString normalized = PathAnalysis::normalize(entry, home);
        for (const SdkInstall &install : installs)
            if (PathAnalysis::normalize(install.binDir, home) == normalized)
                return install;
    }
    return std::nullopt;
}

EnvConfig applying(const std::optional<SdkInstall> &install, SdkLanguage lang,
                   const QList<SdkInstall> &installs, EnvConfig config, const QString &home)
{
    QSet<QString> bins;
    for (const SdkInstall &i : installs)
        bins.insert(PathAnalysis::normalize(i.binDir, home));
    config.path.removeIf(
        [&](const QString &entry) { return bins.contains(PathAnalysis::normalize(entry, home)); });

    if (lang == SdkLanguage::java) {
        if (install) {
            config.vars.removeIf([](const EnvVar &var) { return var.name == QLatin1String("JAVA_HOME"); });
            config.vars.prepend(EnvVar(QStringLiteral("JAVA_HOME"), install->home));
        } else {
            QSet<QString> homes;
            for (const SdkInstall &i : installs)
                homes.insert(PathAnalysis::normalize(i.home, home));
            config.vars.removeIf([&](const EnvVar &var) {
                return var.name == QLatin1String("JAVA_HOME") &&
                       homes.contains(PathAnalysis::normalize(var.value, home));
            });
        }
    }
    if (install) {
        config.path.prepend(FileSystem::abbreviateHome(install->binDir, home));
    }
    return config;
}

std::optional<QString> command(const SdkInstall &install)
{
    const QString version = ShellWord::quote(install.version);
    switch (install.tool) {
    case SdkTool::homebrew:
        if (install.toolName && install.toolName->contains(QLatin1Char('@')))
            return QStringLiteral("brew link --overwrite --force ") + ShellWord::quote(*install.toolName);
        return std::nullopt;
    case SdkTool::sdkman:
        return QStringLiteral("sdk default java ") +
               (install.toolName ? ShellWord::quote(*install.toolName) : version);
    case SdkTool::nvm:
        return QStringLiteral("nvm alias default ") + version;
    case SdkTool::fnm:
        return QStringLiteral("fnm default ") + version;
    case SdkTool::volta:
        return QStringLiteral("volta install ") + ShellWord::quote(QStringLiteral("node@") + install.version);
    case SdkTool::mise:
        return QStringLiteral("mise use -g ") +
               ShellWord::quote(SdkLanguages::rawValue(install.lang) + QLatin1Char('@') + install.version);
    case SdkTool::asdf: {
        static const char *plugins[] = {"java", "nodejs", "python", "golang", "ruby", "dotnet"};
        return QStringLiteral("asdf set --home ") + QString::fromLatin1(plugins[int(install.lang)]) +
               QLatin1Char(' ') + version;
    }
    case SdkTool::pyenv:
        return QStringLiteral("pyenv global ") + version;
    case SdkTool::uv:
        return QStringLiteral("uv python install --default ") + version;
    case SdkTool::rbenv:
        return QStringLiteral("rbenv global ") + version;
    case SdkTool::rvm:
        return QStringLiteral("rvm --default use ") + version;
    case SdkTool::jvm:
    case SdkTool::framework:
    case SdkTool::official:
    case SdkTool::goSdk:
        break;
    }
    return std::nullopt;
}

std::pair<QString, QString> versionFile(const SdkInstall &install)
{
    const QString name = SdkLanguages::versionFile(install.lang);
    switch (install.lang) {
    case SdkLanguage::java:
        return {name, SdkVersion::javaMajor(install.version) + QLatin1Char('\n')};
    case SdkLanguage::dotnet: {
        // The version as a JSON string: an ordinary version stays byte-identical.
        const QByteArray quoted = QJsonDocument(QJsonArray{install.version}).toJson(QJsonDocument::Compact);
        const QString version = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        return {name, QStringLiteral("{\n  \"sdk\": {\n    \"version\": ") + version +
                          QStringLiteral(",\n    \"rollForward\": \"latestPatch\"\n  }\n}\n")};
    }
    default:
        return {name, install.version + QLatin1Char('\n')};
    }
}

} // namespace SdkDefault
