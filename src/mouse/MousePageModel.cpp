#include "mouse/MousePageModel.h"

#include <cmath>

namespace MousePageModel {

Tile transformTile(bool tapActive, bool trusted)
{
    if (tapActive)
        return {QStringLiteral("Etkin"), QStringLiteral("Yalnız kaydırma ve yan tuşlar")};
    if (trusted)
        return {QStringLiteral("Kapalı"), QStringLiteral("Modül kapalı")};
    return {QStringLiteral("İzin bekliyor"), QStringLiteral("Erişilebilirlik gerekli")};
}

Tile deviceTile(const QList<PointingDeviceInfo> &devices)
{
    qsizetype mice = 0;
    for (const PointingDeviceInfo &device : devices)
        if (device.kind == PointingKind::mouse)
            ++mice;
    const qsizetype trackpads = devices.size() - mice;
    QStringList parts;
    if (mice > 0)
        parts << QString::number(mice) + QStringLiteral(" fare");
    if (trackpads > 0)
        parts << QString::number(trackpads) + QStringLiteral(" trackpad");
    return {QString::number(devices.size()), parts.join(QStringLiteral(" · "))};
}

Tile attributionTile(bool perDevice)
{
    if (perDevice)
        return {QStringLiteral("Cihaz başına"), QStringLiteral("Olayın kaynağı biliniyor")};
    return {QStringLiteral("Türe göre"), QStringLiteral("Fare / trackpad")};
}

QString noDeviceText(const QList<PointerDevices::Device> &connected)
{
    if (connected.isEmpty())
        return QStringLiteral("Bağlı fare ya da trackpad bulunamadı.");
    QStringList names;
    for (const PointerDevices::Device &device : connected)
        names << device.name;
    return QStringLiteral("Bağlı: ") + names.join(QStringLiteral(", ")) +
           QStringLiteral(". Kartlar yalnız benzetilen cihazlar için gösterilir.");
}

QString simulationText(bool realPointers)
{
    if (realPointers)
        return QStringLiteral(
            "Benzetim: Linux bir programın başka programların kaydırma ve tuş olaylarını değiştirmesine izin "
            "vermez; satır adımı, kaydırma hızı, yumuşak kaydırma ve yan tuş ayarları benzetilen oturumda "
            "çalışır. Cihazlar bu oturumun gerçek işaretçileridir: imleç hızı ve ivmesi onlara uygulanır, "
            "libinput'ta kaydırma yönü de (iki eksen birlikte). Masaüstünün kendi fare ayarları (GNOME, "
            "Xfce…) bunların üzerine yazabilir.");
    return QStringLiteral(
        "Benzetim: Linux bir programın başka programların kaydırma ve tuş olaylarını değiştirmesine "
        "izin vermez; buradaki cihazlar ve ayarlar benzetilen oturumda çalışır.");
}

bool showsInputMonitoringCard(bool trusted, bool inputMonitoring)
{
    return trusted && !inputMonitoring;
}

CardRows cardRows(PointingKind kind, const MouseDeviceSettings &settings)
{
    const bool mouse = kind == PointingKind::mouse;
    CardRows rows;
    rows.linesPerNotch = mouse;
    rows.smoothScroll = mouse;
    // A fixed number of lines per notch replaces the speed factor.
    rows.scrollSpeed = !mouse || settings.linesPerNotch == 0;
    rows.pointerSpeed = settings.managePointer;
    rows.acceleration = settings.managePointer;
    rows.buttons = mouse;
    return rows;
}

QString deviceSubtitle(const PointingDeviceInfo &device)
{
    QStringList parts;
    if (!device.manufacturer.isEmpty())
        parts << device.manufacturer;
    parts << (device.kind == PointingKind::mouse ? QStringLiteral("Fare") : QStringLiteral("Trackpad"));
    parts << device.transportLabel();
    return parts.join(QStringLiteral(" · "));
}

QString reverseVerticalTitle(bool realPointers)
{
    return realPointers ? QStringLiteral("Doğal kaydırmayı kapat") : QStringLiteral("Dikey yönü ters çevir");
}

QString reverseVerticalDetail(PointingKind kind, bool realPointers)
{
    if (kind != PointingKind::mouse)
        return QStringLiteral("Kapalıyken sistemdeki gibi.");
    return realPointers ? QStringLiteral("Açıkken tekerlek aşağı, sayfa aşağı: Linux'un da Windows'un da olağan yönü.")
                        : QStringLiteral("Açıkken Windows gibi: tekerlek aşağı, sayfa aşağı.");
}

QString cardIdentity(const PointingDeviceInfo &device)
{
    return device.key() + u'@' + QString::number(device.locationID);
}

QString sectionTitle(const QString &title)
{
    return title.toUpper(); // Unicode mapping, no locale: "Kaydırma" reads KAYDIRMA
}

QString scrollSpeedLabel(double speed)
{
    return QString::asprintf("%.1f", speed).replace(u'.', u',') + QStringLiteral("×");
}

QString pointerSpeedLabel(double speed)
{
    const double scaled = std::round(speed * 100);
    if (!std::isfinite(scaled) || std::abs(scaled) > 1e15)
        return QStringLiteral("0");
    return QString::number(qint64(scaled)); // -0 reads 0
}

const QList<qint64> &lineChoices()
{
    static const QList<qint64> choices{0, 1, 2, 3, 4, 5, 6, 8, 10};
    return choices;
}

QString lineChoiceTitle(qint64 lines)
{
    return lines == 0 ? QStringLiteral("Sistem") : QString::number(lines) + QStringLiteral(" satır");
}

} // namespace MousePageModel
