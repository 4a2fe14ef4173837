#include "doctor/DoctorCheck.h"
#include "doctor/DoctorFormat.h"

#include <QSet>
#include <QTimeZone>
#include <clocale>
#include <gtest/gtest.h>

namespace {

DoctorCheck withStatus(DoctorStatus status, const QString &summary = QStringLiteral("x"))
{
    DoctorCheck check(QStringLiteral("id"), QStringLiteral("Başlık"), QStringLiteral("key"));
    check.status = status;
    check.summary = summary;
    return check;
}

TEST(DoctorModelTest, StatusesLinksAndCatalog)
{
    const struct
    {
        int raw;
        QString title;
        QString glyph;
    } statuses[] = {{0, "Sorun", "\u274C"},
                    {1, "Uyarı", "\u26A0\uFE0F"},
                    {2, "İyi", "\u2705"},
                    {3, "Bilgi", "\u2796"},
                    {4, "Bakılıyor", "\u2026"}};
    for (const auto &row : statuses) {
        const auto status = DoctorStatuses::fromRaw(row.raw);
        ASSERT_TRUE(status);
        EXPECT_EQ(DoctorStatuses::title(*status), row.title);
        EXPECT_EQ(DoctorStatuses::glyph(*status), row.glyph);
        EXPECT_EQ(DoctorStatuses::isBad(*status), row.raw < 2);
    }
    EXPECT_EQ(DoctorStatuses::fromRaw(5), std::nullopt);
    EXPECT_EQ(DoctorStatuses::fromRaw(-1), std::nullopt);
    EXPECT_LT(DoctorStatus::problem, DoctorStatus::pending);

    EXPECT_EQ(DoctorLinks::fromRaw("sdk"), DoctorLink::sdk);
    EXPECT_EQ(DoctorLinks::title(DoctorLink::programs), "Programlar");
    EXPECT_EQ(DoctorLinks::title(DoctorLink::envvars), "Ortam Değişkenleri");
    EXPECT_EQ(DoctorLinks::fromRaw("env"), std::nullopt);

    const QList<DoctorCheck> pending = DoctorCatalog::pendingChecks();
    QStringList ids;
    for (const DoctorCheck &check : pending) {
        ids << check.id;
        EXPECT_EQ(check.status, DoctorStatus::pending);
        EXPECT_EQ(check.summary, "Bakılıyor\u2026");
        EXPECT_TRUE(check.why.isEmpty() && check.details.isEmpty() && check.fixes.isEmpty() && !check.link);
    }
    EXPECT_EQ(ids, QStringList({"xcode", "license", "brew", "rosetta", "shell", "path", "git", "ssh", "gpg",
                                "containers", "languages", "fd", "disk", "case", "gatekeeper"}));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 15);
    EXPECT_EQ(pending.at(5).symbol, "point.topleft.down.to.point.bottomright.curvepath");
    EXPECT_EQ(pending.at(8).title, "GPG (imzalı commit)");

    DoctorCheck a = withStatus(DoctorStatus::ok);
    DoctorCheck b = a;
    EXPECT_EQ(a, b);
    b.fixes << "x";
    EXPECT_NE(a, b);
}

TEST(DoctorModelTest, SummarySentence)
{
    using S = DoctorStatus;
    const auto list = [](std::initializer_list<std::pair<S, int>> counts) {
        QList<DoctorCheck> checks;
        for (const auto &[status, n] : counts)
            for (int i = 0; i < n; ++i)
                checks << withStatus(status);
        return checks;
    };
    const struct
    {
        QList<DoctorCheck> checks;
        QString text;
    } cases[] = {
        {{}, "0 kontrol: 0 iyi"},
        {list({{S::ok, 10}, {S::warning, 2}, {S::problem, 1}, {S::info, 2}}),
         "15 kontrol: 10 iyi, 2 uyarı, 1 sorun, 2 bilgi"},
        {list({{S::pending, 15}}), "15 kontrol: 0 iyi (15 bakılıyor)"},
        {list({{S::info, 1}, {S::problem, 2}}), "3 kontrol: 0 iyi, 2 sorun, 1 bilgi"},
        {list({{S::ok, 1}, {S::pending, 1}}), "2 kontrol: 1 iyi (1 bakılıyor)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoctorSummary::text(c.checks), c.text);
    EXPECT_EQ(DoctorSummary::counts(list({{S::ok, 2}, {S::info, 1}, {S::pending, 3}})),
              (DoctorSummary::Counts{2, 0, 0, 1, 3}));
}

TEST(DoctorModelTest, MarkdownReport)
{
    // Month names are Qt's own, so a plain C locale changes nothing.
    std::setlocale(LC_ALL, "C");
    const QDateTime evening(QDate(2026, 3, 5), QTime(21, 7));
    const QString machine = "macOS 14.5.0 · Apple Silicon";
    const QString head =
        "## Geliştirici ortam sağlığı\n\nmacOS 14.5.0 · Apple Silicon · 5 Mart 2026 21:07\n\n";
    const QString table = "| | Kontrol | Sonuç |\n| --- | --- | --- |\n";

    EXPECT_EQ(DoctorFormat::markdown({}, machine, evening), head + "**0 kontrol: 0 iyi**\n\n" + table);
    EXPECT_TRUE(DoctorFormat::markdown({}, machine, QDateTime(QDate(2026, 3, 5), QTime(9, 7)))
                    .contains("· 5 Mart 2026 09:07\n"));

    DoctorCheck piped = withStatus(DoctorStatus::ok, "a|b");
    DoctorCheck pathWarning = withStatus(DoctorStatus::warning, "1 yinelenen");
    pathWarning.title = "PATH";
    DoctorCheck brew = withStatus(DoctorStatus::problem, "30 eski paket");
    brew.title = "Homebrew";
    brew.fixes = QStringList{"echo one", "brew upgrade"};
    DoctorCheck gatekeeper = withStatus(DoctorStatus::info, "Okunamadı");
    gatekeeper.title = "Gatekeeper";
    gatekeeper.fixes = QStringList{"spctl --status"};
    EXPECT_EQ(DoctorFormat::markdown({piped, pathWarning, brew, gatekeeper}, machine, evening),
              head + "**4 kontrol: 1 iyi, 1 uyarı, 1 sorun, 1 bilgi**\n\n" + table +
                  "| ✅ | Başlık | a\\|b |\n"
                  "| ⚠️ | PATH | 1 yinelenen |\n"
                  "| ❌ | Homebrew | 30 eski paket |\n"
                  "| ➖ | Gatekeeper | Okunamadı |\n"
                  "\n### Önerilen düzeltmeler\n"
                  "\n**Homebrew**\n\n```sh\necho one\nbrew upgrade\n```\n");

    const QString pending = DoctorFormat::markdown(DoctorCatalog::pendingChecks(), machine, evening);
    EXPECT_TRUE(pending.contains("**15 kontrol: 0 iyi (15 bakılıyor)**"));
    EXPECT_EQ(pending.count("| … | "), 15);
    EXPECT_EQ(pending.count(" | Bakılıyor… |\n"), 15);
    EXPECT_FALSE(pending.contains("###"));
}

} // namespace
