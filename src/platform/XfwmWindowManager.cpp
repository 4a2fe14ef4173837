#include "platform/XfwmWindowManager.h"

#include <QXmlStreamReader>

std::optional<bool> XfwmWindowManager::tileOnMove(const QByteArray &channelXml)
{
    QXmlStreamReader xml(channelXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("property") &&
            xml.attributes().value(QLatin1String("name")) == QLatin1String("tile_on_move"))
            return settingBool(xml.attributes().value(QLatin1String("value")).toString());
    }
    return std::nullopt;
}

std::optional<KnownWindowManager::EdgeTiling> XfwmWindowManager::edgeTiling(const Places &places) const
{
    const auto bytes =
        readConfig(places.configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"));
    if (!tileOnMove(bytes.value_or(QByteArray())).value_or(true))
        return std::nullopt;
    return EdgeTiling{
        title(),
        QStringLiteral("Xfwm4 kenara sürüklenen pencereyi kendisi döşüyor"),
        QStringLiteral("Xfwm4'ün “tile_on_move” ayarı açık: pencereyi ekran kenarına sürükleyince iki döşeme "
                       "yarışır. Kapatmak için Pencere Yöneticisi İnce Ayarları › Erişilebilirlik'te ekran "
                       "kenarına taşınan pencereleri döşeme seçeneğini kapatın (xfconf-query -c xfwm4 -p "
                       "/general/tile_on_move -s false)"),
        installedProgram({QStringLiteral("xfwm4-tweaks-settings")}),
        {}};
}
