#include "switcher/AltTabOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each reader leaves the field alone for a missing or null key and fails on a wrong type.
bool optionsReadBool(const QJsonObject &object, const char *key, bool *field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isBool())
        return false;
    *field = value.toBool();
    return true;
}

template <typename Enum>
bool optionsReadEnum(const QJsonObject &object, const char *key, Enum *field,
                     std::optional<Enum> (*fromString)(const QString &))
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    const auto parsed = fromString(value.toString());
    if (!parsed)
        return false;
    *field = *parsed;
    return true;
}

bool optionsReadStrings(const QJsonObject &object, const char *key, QStringList *field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return false;
        list.append(element.toString());
    }
    *field = list;
    return true;
}

} // namespace

std::optional<AltTabOptions> AltTabOptions::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    AltTabOptions options;
    const bool ok = optionsReadBool(object, "showMinimized", &options.showMinimized)
                    && optionsReadBool(object, "showHidden", &options.showHidden)
                    && optionsReadBool(object, "allSpaces", &options.allSpaces)
                    && optionsReadEnum(object, "screenScope", &options.screenScope, &altTabScreenScopeFromString)
                    && optionsReadEnum(object, "previewSize", &options.previewSize, &altTabPreviewSizeFromString)
                    && optionsReadBool(object, "iconsOnly", &options.iconsOnly)
                    && optionsReadBool(object, "takeOverCommandTab", &options.takeOverCommandTab)
                    && optionsReadStrings(object, "excluded", &options.excluded);
    if (!ok)
        return std::nullopt;
    return options;
}

AltTabOptions AltTabOptions::decode(const QByteArray &json)
{
    return fromJson(json).value_or(AltTabOptions());
}

QByteArray AltTabOptions::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("showMinimized"), showMinimized);
    object.insert(QStringLiteral("showHidden"), showHidden);
    object.insert(QStringLiteral("allSpaces"), allSpaces);
    object.insert(QStringLiteral("screenScope"), toString(screenScope));
    object.insert(QStringLiteral("previewSize"), toString(previewSize));
    object.insert(QStringLiteral("iconsOnly"), iconsOnly);
    object.insert(QStringLiteral("takeOverCommandTab"), takeOverCommandTab);
    object.insert(QStringLiteral("excluded"), QJsonArray::fromStringList(excluded));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
