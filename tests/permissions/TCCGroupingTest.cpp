#include "permissions/TCCGrouping.h"

#include "PermissionsFixture.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "platform/ToolPaths.h"
#include "shared/ShellWord.h"

#include <gtest/gtest.h>

namespace {

QStringList groupIds(const QList<TCCAppGroup> &groups)
{
    QStringList ids;
    for (const TCCAppGroup &g : groups)
        ids << g.id;
    return ids;
}

QStringList serviceIds(const QList<TCCServiceInfo> &services)
{
    QStringList ids;
    for (const TCCServiceInfo &s : services)
        ids << s.id;
    return ids;
}

} // namespace

TEST(TCCGrouping, ByAppDropsSystemClientsUnlessAsked)
{
    const QList<TCCEntry> rows{
        makeEntry("kTCCServiceAccessibility", "/usr/libexec/sshd-keygen-wrapper", TCCAuth::allowed, 1),
        makeEntry("kTCCServiceCamera", "com.apple.Safari", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "com.example.app", TCCAuth::denied),
    };
    EXPECT_EQ(groupIds(TCCGrouping::byApp(rows, false)), QStringList{"com.example.app"});
    const auto all = TCCGrouping::byApp(rows, true);
    EXPECT_EQ(all.size(), 3);
    const auto tool =
        std::find_if(all.cbegin(), all.cend(), [](const TCCAppGroup &g) { return !g.isBundle; });
    ASSERT_NE(tool, all.cend());
    EXPECT_EQ(tool->id, "/usr/libexec/sshd-keygen-wrapper");
    EXPECT_TRUE(tool->isSystem());
}

TEST(TCCGrouping, ByAppOrdersByGrantedCountThenByNameIgnoringCase)
{
    const QList<TCCEntry> rows{
        makeEntry("kTCCServiceCamera", "aaa.one", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "zeta", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "zzz.three", TCCAuth::allowed),
        makeEntry("kTCCServiceMicrophone", "zzz.three", TCCAuth::limited),
        makeEntry("kTCCServicePhotos", "zzz.three", TCCAuth::allowed),
        makeEntry("kTCCServicePhotos", "zzz.three", TCCAuth::denied),
        makeEntry("kTCCServiceCamera", "Alpha", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "none.granted", TCCAuth::denied),
    };
    const auto groups = TCCGrouping::byApp(rows, true);
    EXPECT_EQ(groupIds(groups), (QStringList{"zzz.three", "aaa.one", "Alpha", "zeta", "none.granted"}));
    EXPECT_EQ(groups.first().grantedCount(), 3);
    EXPECT_EQ(groups.last().grantedCount(), 0);
}

TEST(TCCGrouping, InsideAGroupGrantedRowsComeFirstThenByServiceTitle)
{
    const QList<TCCEntry> rows{
        makeEntry("kTCCServiceCamera", "x", TCCAuth::denied),
        makeEntry("kTCCServiceMicrophone", "x", TCCAuth::allowed),
        makeEntry("kTCCServiceZeta", "x", TCCAuth::unknown),
        makeEntry("kTCCServiceCamera", "x", TCCAuth::allowed),
        makeEntry("kTCCServicePhotos", "x", TCCAuth::limited),
    };
    const auto sorted = TCCGrouping::sortedForApp(rows);
    QStringList order;
    for (const TCCEntry &e : sorted)
        order << e.service + ":" + TCCAuthInfo::title(e.auth);
    EXPECT_EQ(order, (QStringList{"kTCCServiceCamera:İzinli", "kTCCServiceMicrophone:İzinli",
                                  "kTCCServicePhotos:Sınırlı", "kTCCServiceCamera:Reddedildi",
                                  "kTCCServiceZeta:Sorulmadı"}));
}

TEST(TCCGrouping, ServicesListPrimaryRowsPlusThoseWithRecords)
{
    const QStringList primary = serviceIds(TCCGrouping::services({}));
    ASSERT_EQ(primary.size(), 14);
    EXPECT_EQ(primary.first(), "kTCCServiceCamera");
    EXPECT_EQ(primary.last(), "kTCCServiceSystemPolicyDownloadsFolder");

    const QStringList withRows = serviceIds(TCCGrouping::services({
        makeEntry("kTCCServiceZzz", "a", TCCAuth::allowed),
        makeEntry("kTCCServiceReminders", "a", TCCAuth::allowed),
        makeEntry("kTCCServiceAaa", "a", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "a", TCCAuth::allowed),
    }));
    ASSERT_EQ(withRows.size(), 17);
    // Reminders sits at its catalog place: after calendars, before photos.
    EXPECT_EQ(withRows.indexOf("kTCCServiceReminders"), withRows.indexOf("kTCCServiceCalendar") + 1);
    EXPECT_EQ(withRows.mid(15), (QStringList{"kTCCServiceAaa", "kTCCServiceZzz"}));
    EXPECT_EQ(TCCGrouping::services({makeEntry("kTCCServiceAaa", "a", TCCAuth::allowed)}).last().title,
              "Aaa");
}

TEST(TCCGrouping, EntriesAndGrantedCountOfAService)
{
    const TCCServiceInfo camera = TCCCatalog::info("kTCCServiceCamera");
    const QList<TCCEntry> rows{
        makeEntry("kTCCServiceCamera", "zeta", TCCAuth::denied),
        makeEntry("kTCCServiceCamera", "com.apple.FaceTime", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "Beta", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "alpha", TCCAuth::allowed),
        makeEntry("kTCCServiceCamera", "mid", TCCAuth::limited),
        makeEntry("kTCCServiceMicrophone", "alpha", TCCAuth::allowed),
    };
    QStringList clients;
    for (const TCCEntry &e : TCCGrouping::entries(camera, rows, false))
        clients << e.client;
    EXPECT_EQ(clients, (QStringList{"alpha", "Beta", "mid", "zeta"}));
    EXPECT_EQ(TCCGrouping::grantedCount(camera, rows, false), 3);
    EXPECT_EQ(TCCGrouping::grantedCount(camera, rows, true), 4);
}

TEST(TCCCommands, BundleIdentifierRule)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {"com.example.app", true},
        {"A-b_c.9", true},
        {QString(255, 'a'), true},
        {QString(256, 'a'), false},
        {"", false},
        {"com.example app", false},
        {"com.example.\napp", false},
        {"com.örnek.app", false},
        {"com.example/../x", false},
        // tccutil would take these for options.
        {"-h", false},
        {"--help", false},
        {"com.example-", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCCCommands::isValidBundleID(c.text), c.valid) << c.text.toStdString();
}

TEST(TCCCommands, ResetArgumentsAndTheirDisplay)
{
    const auto photosAdd =
        TCCCommands::resetArguments(makeEntry("kTCCServicePhotosAdd", "com.example.app", TCCAuth::allowed));
    ASSERT_TRUE(photosAdd);
    EXPECT_EQ(*photosAdd, (QStringList{"/usr/bin/tccutil", "reset", "PhotosAdd", "com.example.app"}));
    EXPECT_EQ(TCCCommands::displayText(*photosAdd), "tccutil reset PhotosAdd com.example.app");

    EXPECT_FALSE(TCCCommands::resetArguments(
        makeEntry("kTCCServiceCamera", "/usr/local/bin/node", TCCAuth::allowed, 1)));
    EXPECT_FALSE(TCCCommands::resetArguments(makeEntry("Location", "com.example.app", TCCAuth::allowed)));
    EXPECT_FALSE(
        TCCCommands::resetArguments(makeEntry("kTCCServiceCamera", "com.example app", TCCAuth::allowed)));
    EXPECT_FALSE(TCCCommands::resetArguments(makeEntry("kTCCServiceCamera", "com.ğ.app", TCCAuth::allowed)));
    EXPECT_FALSE(TCCCommands::resetArguments(makeEntry("kTCCServiceCamera", "-all", TCCAuth::allowed)));
    // A service name from the database must not turn into an option either.
    EXPECT_FALSE(
        TCCCommands::resetArguments(makeEntry("kTCCService--help", "com.example.app", TCCAuth::allowed)));
    EXPECT_FALSE(TCCCommands::resetArguments(makeEntry("kTCCService", "com.example.app", TCCAuth::allowed)));

    EXPECT_EQ(TCCCommands::resetAllArguments("com.example.app"),
              std::optional<QStringList>({"/usr/bin/tccutil", "reset", "All", "com.example.app"}));
    EXPECT_FALSE(TCCCommands::resetAllArguments("-com.example.app"));
    EXPECT_FALSE(TCCCommands::resetAllArguments(""));

    EXPECT_EQ(TCCCommands::displayText({}), "");
    EXPECT_EQ(TCCCommands::displayText({"/usr/bin/tccutil", "reset", "All", "a b", "it's"}),
              "tccutil reset All 'a b' 'it'\\''s'");
}

TEST_F(PermissionsTest, ResetArgumentsUseTheToolPathsEntry)
{
    ToolPaths::set("tccutil", "/opt/fake/tccutil");
    const auto argv = TCCCommands::resetAllArguments("com.example.app");
    ASSERT_TRUE(argv);
    EXPECT_EQ(argv->first(), "/opt/fake/tccutil");
    EXPECT_EQ(TCCCommands::displayText(*argv), "tccutil reset All com.example.app");
}

TEST(ShellWord, QuotesOnlyWhatAShellWouldSplitOrExpand)
{
    const std::pair<QString, QString> cases[] = {
        {"com.example.app", "com.example.app"},
        {"/usr/local/bin/node", "/usr/local/bin/node"},
        {"a+b:c@d%e_f-g", "a+b:c@d%e_f-g"},
        {"çalışma", "çalışma"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"a;b", "'a;b'"},
        {"tab\there", "'tab\there'"},
    };
    for (const auto &[word, quoted] : cases)
        EXPECT_EQ(ShellWord::quote(word), quoted) << word.toStdString();
}
