#include "PermissionsPageFixture.h"
#include "permissions/PendingReset.h"
#include "permissions/PermView.h"
#include "permissions/TCCCatalog.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "permissions/views/AppIcon.h"
#include "permissions/views/AuthChip.h"
#include "permissions/views/CountBadge.h"
#include "permissions/views/ServiceIcon.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/AccessibilityTrust.h"
#include "platform/SystemSettings.h"
#include "ui/KitLabel.h"
#include "ui/PermissionCard.h"
#include "ui/SystemColor.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using PermissionCardsTest = PermissionsPageTest;

TEST_F(PermissionCardsTest, AccessibilityCardFollowsTheHealth)
{
    makeStoreAndHealth();
    const QString message = QStringLiteral("Pencereleri yaslamak için gerekir.");
    // In a page's stack, as the pages use it: the card, then the page's first tiles.
    QWidget page;
    auto *stack = new QVBoxLayout(&page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto *cardPointer = new AccessibilityPermissionCard(message, *health);
    AccessibilityPermissionCard &card = *cardPointer;
    stack->addWidget(cardPointer);
    auto *tiles = new QLabel(QStringLiteral("tiles"));
    stack->addWidget(tiles);
    stack->addStretch();
    page.resize(600, 400);
    page.show();
    settle();
    EXPECT_EQ(health->accessibility(), PermHealth::ok);
    EXPECT_EQ(card.card(), nullptr);
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(tiles->y(), 0) << "takes no room, not even the stack's spacing";
    EXPECT_TRUE(card.findChildren<QPushButton *>().isEmpty());

    // Missing, with neither database readable: the advice follows the caller's sentence.
    AccessibilityTrust::setTrusted(false);
    health->refresh(true);
    settle();
    ASSERT_EQ(health->accessibility(), PermHealth::missing);
    auto *request = qobject_cast<PermissionCard *>(card.card());
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->isVisible());
    QCoreApplication::processEvents();
    EXPECT_GE(tiles->y(), request->height() + 16);
    EXPECT_EQ(card.shownMessage(),
              message +
                  " Ayarlar'da Tessaran zaten açık görünüyorsa izin eski bir sürüme ait olabilir: kaldırıp "
                  "yeniden ekleyin.");
    EXPECT_EQ(request->findChild<QLabel *>("permissionMessage")->text(), card.shownMessage());
    request->button()->click();
    EXPECT_EQ(AccessibilityTrust::promptCount(), 1);
    EXPECT_EQ(SystemSettings::openedURLs().last(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

    // A readable user database with the program's grant: stale, and the message is the caller's alone.
    makeDatabase(
        home() + "/Library/Application Support/com.apple.TCC/TCC.db",
        {QStringLiteral("('kTCCServiceAccessibility', 'com.zelvantoria.quorrendel', 0, 2, 'UNUSED', 1)")});
    health->refresh(true);
    settle();
    ASSERT_EQ(health->accessibility(), PermHealth::stale);
    EXPECT_EQ(card.shownMessage(), message);
    auto *stale = qobject_cast<StalePermissionCard *>(card.card());
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(
        stale->findChild<QLabel *>("staleMessage")->text().contains("Tessaran'ın Erişilebilirlik izni"));
    const int prompts = AccessibilityTrust::promptCount();
    stale->button()->click();
    EXPECT_EQ(AccessibilityTrust::promptCount(), prompts) << "no trust prompt for a stale grant";
}

TEST_F(PermissionCardsTest, AccessibilityCardRefreshesOnAppearAndOnActivation)
{
    makeStoreAndHealth();
    // With the permission working the card is hidden, so the page's appearance stands for it.
    QWidget page;
    auto *stack = new QVBoxLayout(&page);
    stack->addWidget(new AccessibilityPermissionCard(QStringLiteral("x"), *health));
    page.show();
    settle();
    // The first window may also activate the application, which forces a second look.
    const int appeared = taps.tapsCreated();
    EXPECT_GE(appeared, 1) << "appearing asks for a refresh";

    // Within the second: an unforced refresh does nothing, activation forces one.
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(taps.tapsCreated(), appeared);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(taps.tapsCreated(), appeared + 1);

    page.hide();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(taps.tapsCreated(), appeared + 1) << "not while off screen";
}

TEST(StalePermissionCard, ExplanationNamesThePermission)
{
    EXPECT_EQ(
        StalePermissionCard::explanation("Ekran ve Sistem Sesi Kaydı"),
        "Ayarlar'da Tessaran'ın Ekran ve Sistem Sesi Kaydı izni açık görünüyor ama sistem bu sürümü tanımıyor "
        "(uygulamanın imzası değişti). Ayarlar'da Tessaran'ı listeden kaldırın (−), sonra yeniden ekleyin "
        "(+) "
        "ve açın.");
    int ran = 0;
    StalePermissionCard card("Ekran Kaydı", [&] { ++ran; });
    EXPECT_EQ(card.findChild<QLabel *>("staleTitle")->text(), "İzin bu uygulamanın eski bir sürümüne ait");
    EXPECT_EQ(card.button()->text(), "Ayarlarda Aç");
    card.button()->click();
    EXPECT_EQ(ran, 1);
}

TEST(PermissionComponents, SmallViews)
{
    for (const auto &[n, opacity] :
         std::initializer_list<std::pair<int, qreal>>{{0, 0.5}, {1, 1.0}, {-3, 1.0}, {42, 1.0}})
        EXPECT_EQ(CountBadge(n).opacity(), opacity) << n;

    EXPECT_EQ(AuthChip(TCCAuth::allowed).symbol(), "checkmark");
    EXPECT_EQ(AuthChip(TCCAuth::allowed).color(), SystemColor::green());
    EXPECT_EQ(AuthChip(TCCAuth::denied).symbol(), "minus");
    EXPECT_EQ(AuthChip(TCCAuth::denied).color(), SystemColor::secondaryLabel());
    EXPECT_EQ(AuthChip(TCCAuth::limited).symbol(), "");
    EXPECT_EQ(AuthChip(TCCAuth::limited).color(), SystemColor::yellow());
    EXPECT_EQ(AuthChip(TCCAuth::unknown).symbol(), "");
    EXPECT_EQ(AuthChip(TCCAuth::unknown).text(), "Sorulmadı");

    EXPECT_EQ(AppIcon(QImage(), true, 20).placeholderSymbol(), "terminal");
    EXPECT_EQ(AppIcon(QImage(), false, 20).placeholderSymbol(), "app.dashed");
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    EXPECT_EQ(AppIcon(red, true, 20).placeholderSymbol(), "");

    EXPECT_EQ(ServiceIcon::tint("Giriş İzleme"), SystemColor::gray());
    EXPECT_EQ(ServiceIcon::tint("Example"), SystemColor::gray());
    EXPECT_EQ(ServiceIcon::tint("Dosyalar ve Klasörler"), SystemColor::indigo());
    EXPECT_EQ(ServiceIcon::tint("Otomasyon"), SystemColor::orange());
    EXPECT_NE(ServiceIcon::tint("Kişiler"), SystemColor::gray());
    EXPECT_EQ(ServiceIcon(TCCCatalog::info("kTCCServiceCamera"), 20).color(), SystemColor::green());
}

TEST(PermissionComponents, ViewChoiceAndPendingResets)
{
    EXPECT_EQ(PermViewInfo::fromString("service"), PermView::service);
    EXPECT_EQ(PermViewInfo::fromString("app"), PermView::app);
    EXPECT_FALSE(PermViewInfo::fromString("App").has_value());
    EXPECT_FALSE(PermViewInfo::fromString("Service").has_value());
    EXPECT_EQ(PermViewInfo::title(PermView::app), "Uygulamaya göre");
    EXPECT_EQ(PermViewInfo::title(PermView::service), "İzne göre");

    const QStringList argv{"/usr/bin/tccutil", "reset", "Camera", "com.example.zoom"};
    const PendingReset one = PendingReset::forPermission(argv, "Zoom", "Kamera");
    EXPECT_EQ(one.title, "“Zoom” için Kamera izni sıfırlansın mı?");
    EXPECT_EQ(one.label, "Zoom · Kamera");
    EXPECT_EQ(one.id(), "/usr/bin/tccutil reset Camera com.example.zoom");
    EXPECT_TRUE(one.confirmationMessage().endsWith(
        "\n\nÇalıştırılacak komut:\ntccutil reset Camera com.example.zoom"));
    const PendingReset all = PendingReset::forAll(argv, "Zoom");
    EXPECT_EQ(all.title, "“Zoom” için bütün izinler sıfırlansın mı?");
    EXPECT_EQ(all.label, "Zoom izinleri");
}
