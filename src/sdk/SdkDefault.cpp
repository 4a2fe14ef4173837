#include "sdk/SdkDefault.h"

#include "env/PathAnalysis.h"
#include "platform/FileSystem.h"
#include "shared/ShellWord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

namespace {

// A small walk over JSON text that QJsonDocument has already accepted, so it may trust the syntax;
// it finds where a member's value lies, which QJsonDocument cannot tell.
struct SdkJsonMember
{
    QString key;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

qsizetype sdkJsonSpace(const QByteArray &t, qsizetype i)
{
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
        ++i;
    return i;
}

qsizetype sdkJsonStringEnd(const QByteArray &t, qsizetype i)
{
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

qsizetype sdkJsonValueEnd(const QByteArray &t, qsizetype i)
{
    if (i >= t.size())
        return i;
    if (t[i] == '"')
        return sdkJsonStringEnd(t, i);
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = sdkJsonStringEnd(t, i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    while (i < t.size() && !QByteArrayView(",}] \t\r\n").contains(t[i]))
        ++i;
    return i;
}

QString sdkJsonKey(const QByteArray &quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
}

// The members of the object whose "{" is at `open`; `close` gets the position of its "}".
QList<SdkJsonMember> sdkJsonMembers(const QByteArray &t, qsizetype open, qsizetype *close)
{
    QList<SdkJsonMember> members;
    qsizetype i = sdkJsonSpace(t, open + 1);
    while (i < t.size() && t[i] == '"') {
        const qsizetype keyEnd = sdkJsonStringEnd(t, i);
        SdkJsonMember member;
        member.key = sdkJsonKey(t.mid(i, keyEnd - i));
        i = sdkJsonSpace(t, sdkJsonSpace(t, keyEnd) + 1); // past ":"
        member.valueStart = i;
        member.valueEnd = sdkJsonValueEnd(t, i);
        members.append(member);
        i = sdkJsonSpace(t, member.valueEnd);
        if (i < t.size() && t[i] == ',')
            i = sdkJsonSpace(t, i + 1);
    }
    *close = i;
    return members;
}

const SdkJsonMember *sdkJsonLast(const QList<SdkJsonMember> &members, const QString &key)
{
    for (auto it = members.crbegin(); it != members.crend(); ++it)
        if (it->key == key)
            return &*it;
    return nullptr;
}

QByteArray sdkJsonQuoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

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
    case SdkTool::package:
        // /usr/bin/java, which desktop programs and services run, follows the alternatives.
        if (install.lang == SdkLanguage::java)
            return QStringLiteral("sudo update-alternatives --set java ") +
                   ShellWord::quote(install.binDir + QStringLiteral("/java"));
        break;
    case SdkTool::jvm:
    case SdkTool::framework:
    case SdkTool::official:
    case SdkTool::goSdk:
    case SdkTool::path:
        break;
    }
    return std::nullopt;
}

QString commandLead(const SdkInstall &install)
{
    if (install.tool == SdkTool::package)
        return QStringLiteral("Ya da tüm sistem için (yönetici):");
    return QStringLiteral("Ya da ") + SdkTools::rawValue(install.tool) + QStringLiteral(" ile:");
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

std::optional<QByteArray> withSdkVersion(const QByteArray &document, const QString &version)
{
    const qsizetype start = document.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document.mid(start), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    QByteArray text = document;
    const QByteArray quoted = sdkJsonQuoted(version);
    const qsizetype rootOpen = sdkJsonSpace(text, start);
    qsizetype rootClose = 0;
    const QList<SdkJsonMember> root = sdkJsonMembers(text, rootOpen, &rootClose);
    const SdkJsonMember *sdk = sdkJsonLast(root, QStringLiteral("sdk"));
    const QByteArray member = "\"version\": " + quoted;
    const QByteArray object = "{ " + member + " }";
    if (!sdk) {
        const QByteArray added = "\n  \"sdk\": {\n    " + member + "\n  }";
        if (root.isEmpty())
            text.replace(rootOpen, rootClose + 1 - rootOpen, QByteArray("{" + added + "\n}"));
        else
            text.insert(rootOpen + 1, QByteArray(added + ","));
    } else if (text[sdk->valueStart] != '{') {
        text.replace(sdk->valueStart, sdk->valueEnd - sdk->valueStart, object);
    } else {
        qsizetype sdkClose = 0;
        const QList<SdkJsonMember> members = sdkJsonMembers(text, sdk->valueStart, &sdkClose);
        if (const SdkJsonMember *old = sdkJsonLast(members, QStringLiteral("version")))
            text.replace(old->valueStart, old->valueEnd - old->valueStart, quoted);
        else if (members.isEmpty())
            text.replace(sdk->valueStart, sdkClose + 1 - sdk->valueStart, object);
        else
            text.insert(sdk->valueStart + 1, QByteArray(member + ", "));
    }
    // The walk trusted the text; the result must still read back as intended.
    const QJsonDocument check = QJsonDocument::fromJson(text.mid(start));
    if (check.object().value(QStringLiteral("sdk")).toObject().value(QStringLiteral("version")).toString() != version)
        return std::nullopt;
    return text;
}

} // namespace SdkDefault
