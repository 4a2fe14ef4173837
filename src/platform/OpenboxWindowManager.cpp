#include "platform/OpenboxWindowManager.h"

#include "platform/KeyCodes.h"
#include "platform/WindowManagerKeyNames.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

// Openbox's; Mod1 is Alt and Mod4 Super as on every stock keymap.
constexpr WindowManagerKeyNames::Modifier obModifiers[] = {
    {"s", ModifierMask::shift},         {"shift", ModifierMask::shift}, {"c", ModifierMask::control},
    {"control", ModifierMask::control}, {"a", ModifierMask::option},    {"alt", ModifierMask::option},
    {"mod1", ModifierMask::option},     {"w", ModifierMask::command},   {"super", ModifierMask::command},
    {"mod4", ModifierMask::command},
};

// Openbox's own default, also without a file.
constexpr int obDefaultWarp = 400;

} // namespace

QString OpenboxWindowManager::configFile(const Places &places)
{
    if (!places.openboxConfig.isEmpty())
        return places.openboxConfig;
    QStringList candidates{places.configHome + QStringLiteral("/openbox/rc.xml")};
    for (const QString &dir : places.configDirs)
        candidates << dir + QStringLiteral("/openbox/rc.xml");
    for (const QString &candidate : candidates)
        if (fileThere(candidate))
            return candidate;
    return {};
}

std::optional<KnownWindowManager::Key> OpenboxWindowManager::key(const QString &text)
{
    return WindowManagerKeyNames::key(text, u'-', obModifiers, false);
}

QList<KnownWindowManager::Key> OpenboxWindowManager::boundKeys(const QByteArray &rcXml)
{
    QList<Key> keys;
    QXmlStreamReader xml(rcXml);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A keybind inside another is the chain's next key, not grabbed on its own.
            if (xml.name() == QLatin1String("keybind") && path.size() == 2 &&
                path.last() == QLatin1String("keyboard")) {
                const QString chain = xml.attributes().value(QLatin1String("key")).toString().trimmed();
                if (const std::optional<Key> first = key(chain.section(u' ', 0, 0)))
                    keys.append(*first);
            }
            path.append(xml.name().toString());
        } else if (xml.isEndElement() && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return keys;
}

QList<KnownWindowManager::Key> OpenboxWindowManager::keys(const Places &places) const
{
    const std::optional<QByteArray> rcXml = readConfig(configFile(places));
    return rcXml ? boundKeys(*rcXml) : QList<Key>();
}

std::optional<int> OpenboxWindowManager::edgeWarpTime(const QByteArray &rcXml)
{
    QXmlStreamReader xml(rcXml);
    std::optional<int> found;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("screenEdgeWarpTime")) {
            bool ok = false;
            const int value = xml.readElementText().trimmed().toInt(&ok);
            if (ok)
                found = value;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return found;
}

std::optional<KnownWindowManager::EdgeTiling> OpenboxWindowManager::edgeTiling(const Places &places) const
{
    // With one desktop there is nowhere to throw a window to.
    if (places.desktops == 1)
        return std::nullopt;
    const QString file = configFile(places);
    int warp = obDefaultWarp;
    if (!file.isEmpty()) {
        // A file openbox cannot load leaves it on its defaults too.
        const std::optional<QByteArray> bytes = readConfig(file);
        if (!bytes)
            return std::nullopt;
        warp = edgeWarpTime(*bytes).value_or(obDefaultWarp);
    }
    if (warp <= 0)
        return std::nullopt;
    // The user's own files as the user writes them.
    QString where = file.isEmpty() ? QStringLiteral("~/.config/openbox/rc.xml") : file;
    const QString home = QDir::homePath() + u'/';
    if (where.startsWith(home))
        where = QStringLiteral("~/") + where.mid(home.size());
    return EdgeTiling{
        title(), QStringLiteral("Openbox kenarda bekleyen pencereyi öbür masaüstüne atıyor"),
        QStringLiteral(
            "Openbox'ın “screenEdgeWarpTime” ayarı %1 ms: pencereyi ekran kenarına sürükleyip "
            "bekletince pencere yandaki masaüstüne geçer ve yaslamayla yarışır. Kapatmak için %2 "
            "dosyasında <mouse> içindeki screenEdgeWarpTime değerini 0 yapıp “openbox --reconfigure” "
            "çalıştırın")
            .arg(warp)
            .arg(where),
        installedProgram({QStringLiteral("obconf")}), file};
}
