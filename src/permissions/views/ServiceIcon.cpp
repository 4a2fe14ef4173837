#include "permissions/views/ServiceIcon.h"

#include "ui/Appearance.h"
#include "ui/SystemColor.h"

namespace {

QColor serviceIconBrown()
{
    return Appearance::isDark() ? QColor(172, 142, 104) : QColor(162, 132, 94);
}

} // namespace

ServiceIcon::ServiceIcon(const TCCServiceInfo &info, int size, QWidget *parent)
    : ModuleIcon(info.symbol, tint(info.group), size, parent)
{
    setObjectName(QStringLiteral("serviceIcon"));
    setToolTip(info.title);
}

QColor ServiceIcon::tint(const QString &group)
{
    struct Row
    {
        const char16_t *group;
        QColor (*color)();
    };
    static const Row rows[] = {
        {u"Kamera", &SystemColor::green},
        {u"Mikrofon", &SystemColor::green},
        {u"Ekran ve Sistem Sesi Kaydı", &SystemColor::purple},
        {u"Erişilebilirlik", &SystemColor::blue},
        {u"Tam Disk Erişimi", &SystemColor::indigo},
        {u"Dosyalar ve Klasörler", &SystemColor::indigo},
        {u"Giriş İzleme", &SystemColor::gray},
        {u"Otomasyon", &SystemColor::orange},
        {u"Konum Servisleri", &SystemColor::blue},
        {u"Kişiler", &serviceIconBrown},
        {u"Takvimler", &SystemColor::red},
        {u"Anımsatıcılar", &SystemColor::red},
        {u"Fotoğraflar", &SystemColor::pink},
        {u"Geliştirici Araçları", &SystemColor::teal},
    };
    for (const Row &row : rows) {
        if (group == QStringView(row.group))
            return row.color();
    }
    return SystemColor::gray();
}
