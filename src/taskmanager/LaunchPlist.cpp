#include "taskmanager/LaunchPlist.h"

#include "platform/PropertyList.h"

#include <QVariantMap>

namespace {

bool isString(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

std::optional<QStringList> stringArray(const QVariant &v)
{
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &element : v.toList()) {
        if (!isString(element))
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

bool boolean(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

std::optional<LaunchPlist> LaunchPlist::parse(const QByteArray &bytes)
{
    const auto root = PropertyList::parse(bytes);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = root->toMap();
    LaunchPlist p;
    if (const QVariant v = map.value(QStringLiteral("Label")); isString(v))
        p.label = v.toString();
    p.arguments = stringArray(map.value(QStringLiteral("ProgramArguments"))).value_or(QStringList());
    if (const QVariant v = map.value(QStringLiteral("Program")); isString(v))
        p.program = v.toString();
    else if (!p.arguments.isEmpty())
        p.program = p.arguments.first();
    if (const QVariant v = map.value(QStringLiteral("BundleProgram")); isString(v))
        p.bundleProgram = v.toString();
    p.runAtLoad = boolean(map.value(QStringLiteral("RunAtLoad")));
    const QVariant keepAlive = map.value(QStringLiteral("KeepAlive"));
    p.keepAlive = keepAlive.typeId() == QMetaType::QVariantMap || boolean(keepAlive);
    if (const QVariant v = map.value(QStringLiteral("StartInterval")); v.typeId() == QMetaType::LongLong ||
                                                                       v.typeId() == QMetaType::Int ||
                                                                       v.typeId() == QMetaType::ULongLong)
        p.startInterval = v.toLongLong();
    p.calendar = map.contains(QStringLiteral("StartCalendarInterval"));
    p.watchPaths =
        map.contains(QStringLiteral("WatchPaths")) || map.contains(QStringLiteral("QueueDirectories"));
    p.disabledKey = boolean(map.value(QStringLiteral("Disabled")));
    const QVariant associated = map.value(QStringLiteral("AssociatedBundleIdentifiers"));
    if (isString(associated))
        p.associatedBundleIDs = {associated.toString()};
    else
        p.associatedBundleIDs = stringArray(associated).value_or(QStringList());
    return p;
}

QString LaunchPlist::intervalText(qint64 n)
{
    if (n % 86400 == 0)
        return QStringLiteral("her ") + QString::number(n / 86400) + QStringLiteral(" günde bir");
    if (n % 3600 == 0)
        return QStringLiteral("her ") + QString::number(n / 3600) + QStringLiteral(" saatte bir");
    if (n % 60 == 0)
        return QStringLiteral("her ") + QString::number(n / 60) + QStringLiteral(" dakikada bir");
    return QStringLiteral("her ") + QString::number(n) + QStringLiteral(" saniyede bir");
}

QString LaunchPlist::scheduleText() const
{
    QStringList parts;
    if (runAtLoad)
        parts << (atBoot ? QStringLiteral("açılışta") : QStringLiteral("oturum açılınca"));
    if (keepAlive)
        parts << QStringLiteral("sürekli (kapanınca yeniden başlar)");
    if (startInterval)
        parts << intervalText(*startInterval);
    if (calendar)
        parts << QStringLiteral("takvime göre");
    if (watchPaths)
        parts << QStringLiteral("dosya değişince");
    return parts.isEmpty() ? QStringLiteral("istek üzerine") : parts.join(QStringLiteral(", "));
}
