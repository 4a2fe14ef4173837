#include "platform/MutterWindowManager.h"

std::optional<KnownWindowManager::EdgeTiling> MutterWindowManager::edgeTiling(const Places &places) const
{
    const std::optional<bool> on = places.mutterEdgeTiling ? places.mutterEdgeTiling() : std::nullopt;
    if (!on || !*on)
        return std::nullopt;
    return EdgeTiling{
        title(),
        QStringLiteral("GNOME kenara sürüklenen pencereyi kendisi döşüyor"),
        QStringLiteral("GNOME'un “edge-tiling” ayarı açık: pencereyi ekran kenarına sürükleyince iki döşeme "
                       "yarışır. Kapatmak için Ayarlar › Çoklu Görev'de ekran kenarlarında döşemeyi kapatın "
                       "(gsettings set org.gnome.mutter edge-tiling false)"),
        installedProgram({QStringLiteral("gnome-control-center"), QStringLiteral("multitasking")}),
        {}};
}
