#include "doctor/DoctorPageModel.h"

#include <gtest/gtest.h>

namespace {

using namespace DoctorPageModel;
using S = DoctorStatus;

DoctorCheck made(const QString &id, S status)
{
    DoctorCheck check(id, id, QStringLiteral("key"));
    check.status = status;
    check.summary = QStringLiteral("x");
    return check;
}

TEST(DoctorPageModelTest, HeaderFromCounts)
{
    const struct
    {
        DoctorSummary::Counts counts;
        bool running;
        Verdict verdict;
        bool spins;
        QList<ChipLook> chips;
        QString status;
    } cases[] = {
        {{0, 0, 0, 0, 15},
         true,
         {Tint::green, "checkmark"},
         true,
         {{"0 iyi", Tint::green}},
         "Bakılıyor… (15 kaldı)"},
        {{10, 1, 2, 2, 0},
         false,
         {Tint::red, "xmark"},
         false,
         {{"10 iyi", Tint::green},
          {"1 uyarı", Tint::orange},
          {"2 sorun", Tint::red},
          {"2 bilgi", Tint::secondary}},
         ""},
        {{12, 3, 0, 0, 0},
         false,
         {Tint::orange, "exclamationmark"},
         false,
         {{"12 iyi", Tint::green}, {"3 uyarı", Tint::orange}},
         ""},
        {{13, 0, 0, 2, 0},
         false,
         {Tint::green, "checkmark"},
         false,
         {{"13 iyi", Tint::green}, {"2 bilgi", Tint::secondary}},
         ""},
        {{14, 0, 0, 0, 0},
         true,
         {Tint::green, "checkmark"},
         false,
         {{"14 iyi", Tint::green}},
         "Bakılıyor… (0 kaldı)"},
    };
    const QDateTime now(QDate(2026, 3, 5), QTime(21, 7));
    for (const auto &c : cases) {
        EXPECT_EQ(verdict(c.counts), c.verdict);
        EXPECT_EQ(badgeSpins(c.running, c.counts), c.spins);
        EXPECT_EQ(chips(c.counts), c.chips);
        EXPECT_EQ(statusLine(c.running, c.counts, std::nullopt, now), c.status);
    }
    EXPECT_EQ(totalText(15), "15 kontrol");
    EXPECT_EQ(statusLine(false, {}, now.addSecs(-3), now),
              "Son kontrol şimdi · yalnız okuma, hiçbir şey değiştirilmez");
    EXPECT_TRUE(statusLine(false, {}, now.addSecs(-300), now).startsWith("Son kontrol 5 "));
}

TEST(DoctorPageModelTest, RowsOpenByRuleAndByHand)
{
    const struct
    {
        S status;
        DotLook look;
    } dots[] = {{S::problem, {Tint::red, "xmark", 0.9}},
                {S::warning, {Tint::orange, "exclamationmark", 0.9}},
                {S::ok, {Tint::green, "checkmark", 0.9}},
                {S::info, {Tint::gray, "minus", 0.9}},
                {S::pending, {Tint::gray, "", 0.12}}};
    for (const auto &d : dots)
        EXPECT_EQ(dot(d.status), d.look);

    DoctorCheck bare = made("case", S::info);
    EXPECT_FALSE(expandable(bare));
    EXPECT_TRUE(expandable(made("brew", S::ok)));
    DoctorCheck linked = made("disk", S::ok);
    linked.link = DoctorLink::programs;
    EXPECT_TRUE(expandable(linked));
    DoctorCheck explained = made("git", S::pending);
    explained.why = "w";
    EXPECT_TRUE(expandable(explained));
    EXPECT_FALSE(showsChevron(explained));
    EXPECT_FALSE(showsBody(explained, true));

    QSet<QString> expanded, toggled;
    EXPECT_FALSE(toggle(bare, expanded, toggled));
    EXPECT_FALSE(toggle(explained, expanded, toggled));
    EXPECT_TRUE(expanded.isEmpty() && toggled.isEmpty());

    QList<DoctorCheck> checks{made("a", S::problem), made("b", S::warning), made("c", S::ok),
                              made("d", S::info)};
    for (DoctorCheck &c : checks)
        c.why = "w";
    autoOpen(checks, toggled, expanded);
    EXPECT_EQ(expanded, (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(toggle(checks[0], expanded, toggled)); // closed by hand
    EXPECT_TRUE(toggle(checks[2], expanded, toggled)); // opened by hand
    checks[1].status = S::ok;                          // a warning that became ok stays open
    autoOpen(checks, toggled, expanded);
    EXPECT_EQ(expanded, (QSet<QString>{"b", "c"}));
    EXPECT_EQ(toggled, (QSet<QString>{"a", "c"}));
    EXPECT_TRUE(monospacedDetail("Konum: /opt/homebrew"));
    EXPECT_FALSE(monospacedDetail("Bütün paketler güncel"));
}

TEST(DoctorPageModelTest, ButtonsLinksAndArrangement)
{
    EXPECT_EQ(linkButtonText(DoctorLink::sdk), "SDK Sürümleri sayfasını aç");
    EXPECT_EQ(linkButtonText(DoctorLink::programs), "Programlar sayfasını aç");
    EXPECT_EQ(linkTarget(DoctorLink::envvars), (LinkTarget{EnvTab::user, "envvars"}));
    EXPECT_EQ(linkTarget(DoctorLink::sdk), (LinkTarget{EnvTab::sdk, "envvars"}));
    EXPECT_EQ(linkTarget(DoctorLink::programs), (LinkTarget{std::nullopt, "programs"}));

    DoctorCheck brew = made("brew", S::info);
    brew.summary = "Kurulu değil";
    EXPECT_FALSE(showsDeepButton(brew));
    brew.summary = "Kurulu · güncel";
    EXPECT_TRUE(showsDeepButton(brew));
    EXPECT_FALSE(showsDeepButton(made("git", S::ok)));
    EXPECT_EQ(deepButtonText(false), "Derin kontrol (brew doctor)");
    EXPECT_EQ(deepButtonText(true), "brew doctor çalışıyor…");
    EXPECT_EQ(copiedMessage("brew upgrade"), "Komut kopyalandı: brew upgrade");
    EXPECT_EQ(markdownCopiedMessage(), "Sonuç Markdown olarak panoya kopyalandı (destek / issue için).");

    // Status block 400, text buttons 300, icon buttons 70; the row adds 16 + 8 + 16.
    const struct
    {
        int available;
        Arrangement arrangement;
    } widths[] = {{740, Arrangement::wide},
                  {739, Arrangement::iconsOnly},
                  {510, Arrangement::iconsOnly},
                  {509, Arrangement::stacked},
                  {200, Arrangement::stacked}};
    for (const auto &w : widths)
        EXPECT_EQ(arrangement(w.available, 400, 300, 70), w.arrangement) << w.available;
}

} // namespace
