#include "env/EnvConfig.h"

#include "shared/AppIdentity.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

EnvVar::EnvVar(QString name, QString value)
    : id(QUuid::createUuid()), name(std::move(name)), value(std::move(value))
{
}

QStringList EnvConfig::names() const
{
    QStringList out;
    out.reserve(vars.size());
    for (const EnvVar &v : vars)
        out.append(v.name);
    return out;
}

namespace {

// A member that is absent or null keeps its default; any other type than the expected one is an error.
bool envJsonMemberMissing(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

QString envJsonTypeError(const QString &key)
{
    return QStringLiteral("\"%1\" beklenen türde değil").arg(key);
}

} // namespace

std::optional<EnvConfig> EnvConfig::fromJson(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<EnvConfig> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("JSON çözümlenemedi (konum %1)").arg(parseError.offset));
    if (!document.isObject())
        return fail(QStringLiteral("belge bir JSON nesnesi değil"));
    const QJsonObject root = document.object();
    EnvConfig config;

    if (!envJsonMemberMissing(root, QStringLiteral("vars"))) {
        const QJsonValue vars = root.value(QStringLiteral("vars"));
        if (!vars.isArray())
            return fail(envJsonTypeError(QStringLiteral("vars")));
        const QJsonArray array = vars.toArray();
        // Every variable becomes a row, an export line and an agent entry: a document that holds
        // more than any person keeps is refused whole, not loaded for minutes.
        if (array.size() > maxVariables)
            return fail(QStringLiteral("%1 değişken var; en çok %2 değişken okunur")
                            .arg(QLocale(QLocale::Turkish).toString(array.size()),
                                 QLocale(QLocale::Turkish).toString(maxVariables)));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue item = array.at(i);
            const QString where = QStringLiteral("vars[%1]").arg(i);
            if (!item.isObject())
                return fail(envJsonTypeError(where));
            const QJsonObject object = item.toObject();
            const QJsonValue id = object.value(QStringLiteral("id"));
            const QJsonValue name = object.value(QStringLiteral("name"));
            const QJsonValue value = object.value(QStringLiteral("value"));
            if (!id.isString() || !name.isString() || !value.isString())
                return fail(QStringLiteral("%1 içinde \"id\", \"name\" ya da \"value\" eksik").arg(where));
            const QUuid uuid = QUuid::fromString(id.toString());
            // Only the 36-character form with hyphens; fromString would also take braces.
            if (uuid.toString(QUuid::WithoutBraces).compare(id.toString(), Qt::CaseInsensitive) != 0)
                return fail(QStringLiteral("%1 içindeki \"id\" bir UUID değil").arg(where));
            EnvVar var;
            var.id = uuid;
            var.name = name.toString();
            var.value = value.toString();
            config.vars.append(var);
        }
    }
    if (!envJsonMemberMissing(root, QStringLiteral("path"))) {
        const QJsonValue path = root.value(QStringLiteral("path"));
        if (!path.isArray())
            return fail(envJsonTypeError(QStringLiteral("path")));
        for (const QJsonValue &entry : path.toArray()) {
            if (!entry.isString())
                return fail(envJsonTypeError(QStringLiteral("path")));
            config.path.append(entry.toString());
        }
    }
    for (auto [key, field] : {std::pair{QStringLiteral("bash"), &config.bash},
                              std::pair{QStringLiteral("launchAgent"), &config.launchAgent}}) {
        if (envJsonMemberMissing(root, key))
            continue;
        const QJsonValue value = root.value(key);
        if (!value.isBool())
            return fail(envJsonTypeError(key));
        *field = value.toBool();
    }
    return config;
}

QByteArray EnvConfig::toJson() const
{
    // QJsonObject keeps its keys sorted, which gives the stored member order.
    QJsonArray varArray;
    for (const EnvVar &v : vars) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), v.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(QStringLiteral("name"), v.name);
        object.insert(QStringLiteral("value"), v.value);
        varArray.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("vars"), varArray);
    root.insert(QStringLiteral("path"), QJsonArray::fromStringList(path));
    root.insert(QStringLiteral("bash"), bash);
    root.insert(QStringLiteral("launchAgent"), launchAgent);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

EnvPaths::EnvPaths(QString home) : m_home(std::move(home))
{
    while (m_home.size() > 1 && m_home.endsWith(QLatin1Char('/')))
        m_home.chop(1);
}

QString EnvPaths::under(const QString &relative) const
{
    return m_home + QLatin1Char('/') + relative;
}

QString EnvPaths::configDir() const
{
    return under(QStringLiteral(".config/tessaran"));
}
QString EnvPaths::configFile() const
{
    return under(QStringLiteral(".config/tessaran/env.json"));
}
QString EnvPaths::scriptFile() const
{
    return under(QStringLiteral(".config/tessaran/env.sh"));
}
QString EnvPaths::zprofile() const
{
    return under(QStringLiteral(".zprofile"));
}
QString EnvPaths::bashProfile() const
{
    return under(QStringLiteral(".bash_profile"));
}

QString EnvPaths::bashLogin() const
{
    return under(QStringLiteral(".bash_login"));
}
QString EnvPaths::profile() const
{
    return under(QStringLiteral(".profile"));
}
QString EnvPaths::bashrc() const
{
    return under(QStringLiteral(".bashrc"));
}

QString EnvPaths::bashLoginFile() const
{
    // bash takes the first that is there at all (a link to nothing is not).
    for (const QString &file : {bashProfile(), bashLogin()})
        if (QFileInfo::exists(file))
            return file;
    return profile();
}

QStringList EnvPaths::shellFiles() const
{
    return {zprofile(), bashProfile(), bashLogin(), profile(), bashrc()};
}

ShellLink ShellLink::forShell(const QString &accountShell, const EnvPaths &paths)
{
    ShellLink link;
    const QString name = accountShell.section(QLatin1Char('/'), -1);
    link.shellName = name.isEmpty() ? QStringLiteral("zsh") : name;
    const QStringList zsh{paths.zprofile()};
    const QStringList bash{paths.bashLoginFile(), paths.bashrc()};
    if (name.isEmpty() || name == QLatin1String("zsh")) {
        link.kind = Kind::zsh;
        link.ownFiles = zsh;
        link.otherFiles = bash;
    } else if (name == QLatin1String("bash")) {
        link.kind = Kind::bash;
        link.ownFiles = bash;
        link.otherFiles = zsh;
    } else if (accountShell.startsWith(QLatin1Char('/')) &&
               QStringList{QStringLiteral("sh"), QStringLiteral("dash"), QStringLiteral("ksh"),
                           QStringLiteral("ksh93"), QStringLiteral("mksh"), QStringLiteral("lksh"),
                           QStringLiteral("posh"), QStringLiteral("yash")}
                   .contains(name)) {
        link.kind = Kind::posix;
        link.ownFiles = {paths.profile()};
        link.otherFiles = zsh + bash;
    } else {
        // The programs that read the login environment for such an account start zsh or sh.
        link.kind = Kind::other;
        link.ownFiles = zsh + bash + QStringList{paths.profile()};
    }
    link.ownFiles.removeDuplicates();
    for (const QString &file : link.ownFiles)
        link.otherFiles.removeAll(file);
    return link;
}

QString ShellLink::shown(const QStringList &files, const QString &home)
{
    QStringList names;
    for (const QString &file : files)
        names.append(file.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + file.mid(home.size())
                                                               : file);
    if (names.size() < 2)
        return names.value(0);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" ve ") + last;
}

QString EnvPaths::sessionFile() const
{
    return under(QStringLiteral(".config/environment.d/60-tessaran.conf"));
}

QString EnvPaths::agentPlist() const
{
    return under(QStringLiteral("Library/LaunchAgents/") + AppIdentity::envAgentLabel +
                 QStringLiteral(".plist"));
}

QString EnvPaths::legacyAgentPlist() const
{
    return under(QStringLiteral("Library/LaunchAgents/") + AppIdentity::legacyEnvAgentLabel +
                 QStringLiteral(".plist"));
}

QString toString(EnvSource source)
{
    switch (source) {
    case EnvSource::tessaran:
        return QStringLiteral("Tessaran");
    case EnvSource::shell:
        return QStringLiteral("Kabuk");
    case EnvSource::system:
        return QStringLiteral("Sistem");
    case EnvSource::merged:
        return QStringLiteral("Birleşik");
    }
    return {};
}

std::optional<EnvSource> envSourceFromString(const QString &raw)
{
    for (EnvSource s : {EnvSource::tessaran, EnvSource::shell, EnvSource::system, EnvSource::merged})
        if (toString(s) == raw)
            return s;
    return std::nullopt;
}
