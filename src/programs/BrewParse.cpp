#include "programs/BrewParse.h"

#include "programs/ProgramScan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace BrewParse {

QList<Versions> versions(const QString &text)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QList<Versions> pairs;
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        const QString name = pieces.takeFirst();
        pairs << Versions{name, pieces};
    }
    return pairs;
}

std::optional<CaskInfo> cask(const QVariantMap &object)
{
    if (object.isEmpty())
        return std::nullopt;
    const QVariant token = object.value(QStringLiteral("token"));
    if (token.typeId() != QMetaType::QString)
        return std::nullopt;
    CaskInfo info;
    info.token = token.toString();
    info.name = info.token;
    const QVariant names = object.value(QStringLiteral("name"));
    if (names.typeId() == QMetaType::QVariantList) {
        const QVariantList list = names.toList();
        const bool allText = std::all_of(list.cbegin(), list.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (allText && !list.isEmpty())
            info.name = list.first().toString();
    }
    const QVariant installed = object.value(QStringLiteral("installed"));
    if (installed.typeId() == QMetaType::QString)
        info.installed = installed.toString();
    const QVariant artifacts = object.value(QStringLiteral("artifacts"));
    if (artifacts.typeId() != QMetaType::QVariantList)
        return info;
    for (const QVariant &artifact : artifacts.toList()) {
        if (artifact.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = artifact.toMap();
        const QVariant app = map.value(QStringLiteral("app"));
        if (map.isEmpty() || app.typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList entries = app.toList();
        std::optional<QString> bundle;
        for (const QVariant &entry : entries) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariant target = entry.toMap().value(QStringLiteral("target"));
            if (target.typeId() == QMetaType::QString) {
                bundle = ProgramScan::fileName(target.toString());
                break;
            }
        }
        if (!bundle) {
            if (entries.isEmpty() || entries.first().typeId() != QMetaType::QString)
                continue;
            bundle = ProgramScan::fileName(entries.first().toString());
        }
        info.apps << *bundle;
    }
    return info;
}

QList<CaskInfo> casks(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue list = document.object().value(QStringLiteral("casks"));
    if (!list.isArray())
        return {};
    const QJsonArray array = list.toArray();
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return {};
    }
    QList<CaskInfo> result;
    for (const QJsonValue &value : array) {
        if (auto info = cask(value.toObject().toVariantMap()))
            result << *info;
    }
    return result;
}

std::optional<QString> caskToken(const QString &appFileName, const QList<CaskInfo> &casks,
                                 const QStringList &tokens)
{
    for (const CaskInfo &info : casks) {
        for (const QString &app : info.apps) {
            if (app.compare(appFileName, Qt::CaseInsensitive) == 0)
                return info.token;
        }
    }
    QString guess = appFileName;
    guess.remove(QStringLiteral(".app"));
    guess = guess.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    if (tokens.contains(guess))
        return guess;
    return std::nullopt;
}

} // namespace BrewParse
