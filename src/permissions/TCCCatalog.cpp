#include "permissions/TCCCatalog.h"

namespace {

struct StoreService
{
    const char *service;
    const char *title;
    const char *symbol;
    const char *why;
};

// Resources the desktop's permission store keeps that the catalog has no service for.
const StoreService kStoreServices[] = {
    {"devices/speakers", "Hoparlör", "speaker.wave.2", "Uygulama hoparlörden ses çalabilir."},
    {"notifications/notification", "Bildirimler", "info.circle",
     "Uygulama masaüstünde bildirim gösterebilir."},
    {"background/background", "Arka planda çalışma", "clock",
     "Uygulama penceresi kapalıyken de çalışmayı sürdürebilir."},
    {"wallpaper/wallpaper", "Duvar kâğıdı", "photo", "Uygulama masaüstünün arka planını değiştirebilir."},
    {"gamemode/gamemode", "Oyun kipi", "cpu", "Uygulama oyun kipini açıp işlemci ayarlarını değiştirebilir."},
    {"realtime/realtime", "Gerçek zamanlı öncelik", "cpu",
     "Uygulama süreçlerine gerçek zamanlı öncelik alabilir."},
};

} // namespace

namespace TCCCatalog {

const QList<TCCServiceInfo> &all()
{
    static const QList<TCCServiceInfo> rows{
        {QStringLiteral("kTCCServiceCamera"), QStringLiteral("Kamera"), QStringLiteral("camera"),
         QStringLiteral("Uygulama kamerayı açıp görüntü alabilir."), QStringLiteral("Privacy_Camera"), true,
         QStringLiteral("Kamera"), true},
        {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Mikrofon"), QStringLiteral("mic"),
         QStringLiteral("Uygulama ortam sesini kaydedebilir."), QStringLiteral("Privacy_Microphone"), true,
         QStringLiteral("Mikrofon"), true},
        {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("Ekran ve Sistem Sesi Kaydı"),
         QStringLiteral("rectangle.dashed.badge.record"),
         QStringLiteral("Ekranda görünen her şeyi (parolalar, mesajlar) görebilir."),
         QStringLiteral("Privacy_ScreenCapture"), true, QStringLiteral("Ekran ve Sistem Sesi Kaydı"), true},
        {QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("Erişilebilirlik"),
         QStringLiteral("accessibility"),
         QStringLiteral("Başka uygulamaları denetleyebilir, tuş ve tıklama gönderebilir."),
         QStringLiteral("Privacy_Accessibility"), true, QStringLiteral("Erişilebilirlik"), true},
        {QStringLiteral("kTCCServicePostEvent"), QStringLiteral("Tuş/fare gönderme"),
         QStringLiteral("cursorarrow.click.2"),
         QStringLiteral("Klavye ve fare olayı üretebilir (Erişilebilirlik sayfasında)."),
         QStringLiteral("Privacy_Accessibility"), true, QStringLiteral("Erişilebilirlik"), false},
        {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Tam Disk Erişimi"),
         QStringLiteral("externaldrive"),
         QStringLiteral("E-posta, sohbet ve tarayıcı geçmişi dahil bütün dosyaları okuyabilir."),
         QStringLiteral("Privacy_AllFiles"), true, QStringLiteral("Tam Disk Erişimi"), true},
        {QStringLiteral("kTCCServiceListenEvent"), QStringLiteral("Giriş İzleme"), QStringLiteral("keyboard"),
         QStringLiteral("Her uygulamada yazdığın tuşları dinleyebilir."),
         QStringLiteral("Privacy_ListenEvent"), true, QStringLiteral("Giriş İzleme"), true},
        {QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("Otomasyon"), QStringLiteral("gearshape.2"),
         QStringLiteral("Başka bir uygulamayı oturum veri yolu (D-Bus) üzerinden yönetebilir (veri okuyabilir)."),
         QStringLiteral("Privacy_Automation"), true, QStringLiteral("Otomasyon"), true},
        {QStringLiteral("Location"), QStringLiteral("Konum Servisleri"), QStringLiteral("location"),
         // Where the list is kept differs by desktop; the page says it where it matters.
         QStringLiteral("Bulunduğun yeri öğrenebilir."), QStringLiteral("Privacy_LocationServices"), true,
         QStringLiteral("Konum Servisleri"), true},
        {QStringLiteral("kTCCServiceAddressBook"), QStringLiteral("Kişiler"),
         QStringLiteral("person.crop.circle"), QStringLiteral("Rehberindeki kişileri okuyabilir."),
         QStringLiteral("Privacy_Contacts"), true, QStringLiteral("Kişiler"), true},
        {QStringLiteral("kTCCServiceCalendar"), QStringLiteral("Takvimler"), QStringLiteral("calendar"),
         QStringLiteral("Takvim etkinliklerini okuyup değiştirebilir."), QStringLiteral("Privacy_Calendars"),
         true, QStringLiteral("Takvimler"), true},
        {QStringLiteral("kTCCServiceReminders"), QStringLiteral("Anımsatıcılar"), QStringLiteral("checklist"),
         QStringLiteral("Anımsatıcılarını okuyup değiştirebilir."), QStringLiteral("Privacy_Reminders"), true,
         QStringLiteral("Anımsatıcılar"), false},
        {QStringLiteral("kTCCServicePhotos"), QStringLiteral("Fotoğraflar"), QStringLiteral("photo"),
         QStringLiteral("Fotoğraf arşivini okuyabilir."), QStringLiteral("Privacy_Photos"), true,
         QStringLiteral("Fotoğraflar"), true},
        {QStringLiteral("kTCCServicePhotosAdd"), QStringLiteral("Fotoğraf ekleme"),
         QStringLiteral("photo.badge.plus"), QStringLiteral("Fotoğraf arşivine yalnız ekleyebilir."),
         QStringLiteral("Privacy_Photos"), true, QStringLiteral("Fotoğraflar"), false},
        {QStringLiteral("kTCCServiceSystemPolicyDesktopFolder"), QStringLiteral("Masaüstü klasörü"),
         QStringLiteral("menubar.dock.rectangle"), QStringLiteral("Masaüstündeki dosyaları okuyabilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), true},
        {QStringLiteral("kTCCServiceSystemPolicyDocumentsFolder"), QStringLiteral("Belgeler klasörü"),
         QStringLiteral("doc"), QStringLiteral("Belgeler klasörünü okuyabilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), true},
        {QStringLiteral("kTCCServiceSystemPolicyDownloadsFolder"), QStringLiteral("İndirilenler klasörü"),
         QStringLiteral("arrow.down.circle"), QStringLiteral("İndirilenler klasörünü okuyabilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), true},
        {QStringLiteral("kTCCServiceSystemPolicyNetworkVolumes"), QStringLiteral("Ağ birimleri"),
         QStringLiteral("network"), QStringLiteral("Ağ disklerindeki dosyaları okuyabilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), false},
        {QStringLiteral("kTCCServiceSystemPolicyRemovableVolumes"), QStringLiteral("Çıkarılabilir birimler"),
         QStringLiteral("externaldrive.badge.plus"),
         QStringLiteral("USB bellek ve harici disklerdeki dosyaları okuyabilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), false},
        {QStringLiteral("kTCCServiceFileProviderDomain"), QStringLiteral("Bulut sağlayıcı dosyaları"),
         QStringLiteral("icloud"),
         QStringLiteral("Dropbox gibi bulut sağlayıcılarının dosyalarına erişebilir."),
         QStringLiteral("Privacy_FilesAndFolders"), true, QStringLiteral("Dosyalar ve Klasörler"), false},
        {QStringLiteral("kTCCServiceSystemPolicyAppBundles"), QStringLiteral("Uygulama Yönetimi"),
         QStringLiteral("app.badge"), QStringLiteral("Başka uygulamaları güncelleyebilir ya da silebilir."),
         QStringLiteral("Privacy_AppBundles"), true, QStringLiteral("Uygulama Yönetimi"), false},
        {QStringLiteral("kTCCServiceSystemPolicyAppData"), QStringLiteral("Diğer uygulamaların verileri"),
         QStringLiteral("square.stack.3d.up"),
         QStringLiteral("Başka uygulamaların kapsayıcılarındaki verilere erişebilir."),
         QStringLiteral("Privacy_AppData"), false, QStringLiteral("Diğer uygulamaların verileri"), false},
        {QStringLiteral("kTCCServiceDeveloperTool"), QStringLiteral("Geliştirici Araçları"),
         QStringLiteral("hammer"),
         QStringLiteral("Başka süreçlere hata ayıklayıcıyla bağlanıp onları denetleyebilir."),
         QStringLiteral("Privacy_DevTools"), true, QStringLiteral("Geliştirici Araçları"), false},
        {QStringLiteral("kTCCServiceMediaLibrary"), QStringLiteral("Ortamlar ve Müzik"),
         QStringLiteral("music.note"), QStringLiteral("Müzik ve video arşivini okuyabilir."),
         QStringLiteral("Privacy_Media"), true, QStringLiteral("Ortamlar ve Müzik"), false},
        {QStringLiteral("kTCCServiceSpeechRecognition"), QStringLiteral("Konuşma Tanıma"),
         QStringLiteral("waveform"),
         QStringLiteral("Kayıtlı sesi yazıya çevirmek için bir konuşma tanıma hizmetine gönderebilir."),
         QStringLiteral("Privacy_SpeechRecognition"), true, QStringLiteral("Konuşma Tanıma"), false},
        {QStringLiteral("kTCCServiceBluetoothAlways"), QStringLiteral("Bluetooth"),
         QStringLiteral("dot.radiowaves.left.and.right"),
         QStringLiteral("Yakındaki Bluetooth cihazlarını görüp bağlanabilir."),
         QStringLiteral("Privacy_Bluetooth"), true, QStringLiteral("Bluetooth"), false},
        {QStringLiteral("kTCCServiceWillow"), QStringLiteral("Ev aksesuarları"), QStringLiteral("house"),
         QStringLiteral("Ev aksesuarlarını görüp yönetebilir."), QStringLiteral("Privacy_HomeKit"), true,
         QStringLiteral("Ev aksesuarları"), false},
        {QStringLiteral("kTCCServiceFocusStatus"), QStringLiteral("Odak durumu"), QStringLiteral("moon"),
         QStringLiteral("Odak modunun açık olduğunu görebilir."), QStringLiteral("Privacy_Focus"), true,
         QStringLiteral("Odak durumu"), false},
        {QStringLiteral("kTCCServiceRemoteDesktop"), QStringLiteral("Uzak Masaüstü"),
         QStringLiteral("display"), QStringLiteral("Ekranı uzaktan izleyip denetleyebilir."),
         QStringLiteral("Privacy_RemoteDesktop"), true, QStringLiteral("Uzak Masaüstü"), false},
        {QStringLiteral("kTCCServiceSystemPolicySysAdminFiles"), QStringLiteral("Yönetici dosyaları"),
         QStringLiteral("lock.doc"), QStringLiteral("Sistem yönetimi dosyalarını okuyabilir."), std::nullopt,
         false, QStringLiteral("Yönetici dosyaları"), false},
        {QStringLiteral("kTCCServiceEndpointSecurityClient"), QStringLiteral("Uç nokta güvenliği"),
         QStringLiteral("shield.lefthalf.filled"),
         QStringLiteral("Bütün süreç ve dosya etkinliğini izleyebilir (güvenlik yazılımları)."),
         QStringLiteral("Privacy_AllFiles"), true, QStringLiteral("Uç nokta güvenliği"), false},
    };
    return rows;
}

const QHash<QString, TCCServiceInfo> &byID()
{
    static const QHash<QString, TCCServiceInfo> table = [] {
        QHash<QString, TCCServiceInfo> map;
        for (const TCCServiceInfo &row : all())
            map.insert(row.id, row);
        return map;
    }();
    return table;
}

std::optional<TCCServiceInfo> storeOnlyInfo(const QString &serviceID)
{
    for (const StoreService &s : kStoreServices) {
        if (serviceID != QLatin1String(s.service))
            continue;
        TCCServiceInfo info;
        info.id = serviceID;
        info.title = QString::fromUtf8(s.title);
        info.symbol = QLatin1String(s.symbol);
        info.why = QString::fromUtf8(s.why);
        info.group = info.title;
        return info;
    }
    return std::nullopt;
}

TCCServiceInfo info(const QString &serviceID)
{
    const auto &table = byID();
    if (const auto it = table.constFind(serviceID); it != table.constEnd())
        return *it;
    if (auto own = storeOnlyInfo(serviceID))
        return *own;
    const QString shortText =
        serviceID.startsWith(TCCServiceIDs::prefix) ? serviceID.mid(TCCServiceIDs::prefix.size()) : serviceID;
    TCCServiceInfo fallback;
    fallback.id = serviceID;
    fallback.title = shortText;
    fallback.symbol = QStringLiteral("questionmark.circle");
    fallback.why = QStringLiteral("Gizlilik izni (") + shortText + QStringLiteral(").");
    fallback.verified = false;
    fallback.group = shortText;
    fallback.primary = false;
    return fallback;
}

} // namespace TCCCatalog
