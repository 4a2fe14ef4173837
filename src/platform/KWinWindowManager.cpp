#include "platform/KWinWindowManager.h"

std::optional<bool> KWinWindowManager::electricBorderMaximize(const QByteArray &kwinrc)
{
    bool inWindows = false;
    for (const QByteArray &raw : kwinrc.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inWindows = line == QLatin1String("[Windows]");
            continue;
        }
        if (inWindows && line.section(u'=', 0, 0).trimmed() == QLatin1String("ElectricBorderMaximize"))
            return settingBool(line.section(u'=', 1));
    }
    return std::nullopt;
}

std::optional<KnownWindowManager::EdgeTiling> KWinWindowManager::edgeTiling(const Places &places) const
{
    const auto bytes = readConfig(places.configHome + QStringLiteral("/kwinrc"));
    if (!electricBorderMaximize(bytes.value_or(QByteArray())).value_or(true))
        return std::nullopt;
    return EdgeTiling{
        title(),
        QStringLiteral("KWin kenara sürüklenen pencereyi kendisi büyütüyor"),
        QStringLiteral(
            "KWin'in “ElectricBorderMaximize” ayarı açık: pencereyi ekranın kenarına sürükleyince iki "
            "yerleşim yarışır. Kapatmak için Sistem Ayarları › Pencere Yönetimi › Pencere Davranışı › "
            "Taşıma'da kenarda büyütme ve döşemeyi kapatın (kwinrc, [Windows] "
            "ElectricBorderMaximize=false)"),
        installedProgram({QStringLiteral("systemsettings")}),
        {}};
}
