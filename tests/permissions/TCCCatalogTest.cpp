#include <QRegularExpression>
#include "permissions/TCCCatalog.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(TCCCatalog, HoldsThirtyOneUniqueRowsWithFourteenPrimaryAndTwentyFourGroups)
{
    const auto &rows = TCCCatalog::all();
    ASSERT_EQ(rows.size(), 31);
    QSet<QString> ids;
    QStringList groups;
    int primary = 0;
    for (const TCCServiceInfo &row : rows) {
        ids.insert(row.id);
        if (!groups.contains(row.group))
            groups << row.group;
        primary += row.primary ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 31);
    EXPECT_EQ(TCCCatalog::byID().size(), 31);
    EXPECT_EQ(primary, 14);
    const QStringList expectedGroups{"Kamera",
                                     "Mikrofon",
                                     "Ekran ve Sistem Sesi Kaydı",
                                     "Erişilebilirlik",
                                     "Tam Disk Erişimi",
                                     "Giriş İzleme",
                                     "Otomasyon",
                                     "Konum Servisleri",
                                     "Kişiler",
                                     "Takvimler",
                                     "Anımsatıcılar",
                                     "Fotoğraflar",
                                     "Dosyalar ve Klasörler",
                                     "Uygulama Yönetimi",
                                     "Diğer uygulamaların verileri",
                                     "Geliştirici Araçları",
                                     "Ortamlar ve Müzik",
                                     "Konuşma Tanıma",
                                     "Bluetooth",
                                     "Ev aksesuarları",
                                     "Odak durumu",
                                     "Uzak Masaüstü",
                                     "Yönetici dosyaları",
                                     "Uç nokta güvenliği"};
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_EQ(rows.first().id, "kTCCServiceCamera");
    EXPECT_EQ(rows.last().id, "kTCCServiceEndpointSecurityClient");

    // Exactly the two rows the catalog marks as not confirmed.
    QStringList unverified;
    for (const TCCServiceInfo &row : rows) {
        if (!row.verified)
            unverified << row.id;
    }
    EXPECT_EQ(unverified,
              (QStringList{"kTCCServiceSystemPolicyAppData", "kTCCServiceSystemPolicySysAdminFiles"}));
}

TEST(TCCCatalog, KnownRowIsReturnedUnchanged)
{
    const TCCServiceInfo camera = TCCCatalog::info("kTCCServiceCamera");
    EXPECT_EQ(camera, TCCCatalog::all().first());
    EXPECT_EQ(camera.title, "Kamera");
    EXPECT_EQ(camera.why, "Uygulama kamerayı açıp görüntü alabilir.");
    EXPECT_EQ(camera.settingsURL(), "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera");
    EXPECT_EQ(camera.shortName(), std::optional<QString>("Camera"));
    EXPECT_TRUE(camera.isTCCService());

    const TCCServiceInfo location = TCCCatalog::info("Location");
    EXPECT_FALSE(location.shortName().has_value());
    EXPECT_FALSE(location.isTCCService());
    EXPECT_TRUE(location.primary);
    // Not "the list is not in the database": on this desktop the permission store keeps it.
    EXPECT_EQ(location.why, "Bulunduğun yeri öğrenebilir.");

    const TCCServiceInfo sysAdmin = TCCCatalog::info("kTCCServiceSystemPolicySysAdminFiles");
    EXPECT_EQ(sysAdmin.settingsURL(), "x-apple.systempreferences:com.apple.preference.security");
    EXPECT_EQ(TCCCatalog::info("kTCCServiceEndpointSecurityClient").anchor,
              std::optional<QString>("Privacy_AllFiles"));
}

TEST(TCCCatalog, UnknownIdentifiersGetAFallbackDescription)
{
    struct Case
    {
        QString id, shortText;
    };
    for (const Case &c :
         {Case{"kTCCServiceExample", "Example"}, Case{"com.example.custom", "com.example.custom"}}) {
        SCOPED_TRACE(c.id.toStdString());
        const TCCServiceInfo info = TCCCatalog::info(c.id);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.title, c.shortText);
        EXPECT_EQ(info.group, c.shortText);
        EXPECT_EQ(info.symbol, "questionmark.circle");
        EXPECT_EQ(info.why, "Gizlilik izni (" + c.shortText + ").");
        EXPECT_FALSE(info.anchor.has_value());
        EXPECT_FALSE(info.verified);
        EXPECT_FALSE(info.primary);
        EXPECT_EQ(info.settingsURL(), "x-apple.systempreferences:com.apple.preference.security");
    }
}

// What a permission allows is said in this system's terms: no other system's programs, services or
// checks in a title or an explanation.
TEST(TCCCatalog, TextsNameNothingOfAnotherSystem)
{
    static const QRegularExpression foreign(
        QStringLiteral("Apple|Safari|Mesajlar|Posta,|Gatekeeper|AppleScript|iCloud|macOS|HomeKit"));
    for (const TCCServiceInfo &row : TCCCatalog::all()) {
        EXPECT_FALSE(row.title.contains(foreign)) << row.title.toStdString();
        EXPECT_FALSE(row.why.contains(foreign)) << row.why.toStdString();
        EXPECT_FALSE(row.group.contains(foreign)) << row.group.toStdString();
    }
}
