#include "../support/TempHome.h"
#include "platform/IconTheme.h"
#include "platform/sim/SimDesktop.h"
#include "shared/AppLookup.h"
#include "switcher/AltTabMock.h"
#include "switcher/AltTabMotion.h"

#include <gtest/gtest.h>

TEST(AltTabMotionTest, SlowdownFactorFromLaunchArguments)
{
    const auto args = [](std::initializer_list<const char *> tail) {
        QStringList list{QStringLiteral("Tessaran")};
        for (const char *a : tail)
            list.append(QString::fromUtf8(a));
        return list;
    };
    const struct
    {
        QStringList arguments;
        double factor;
    } cases[] = {
        {args({"--alttab-slow", "3"}), 3},
        {args({"--alttab-slow", "0.5"}), 0.5},
        {args({"--alttab-slow", "0"}), 1},
        {args({"--alttab-slow", "-1"}), 1},
        {args({"--alttab-slow", "abc"}), 1},
        {args({"--alttab-slow", " 2"}), 1},
        {args({"--alttab-slow", "2 "}), 1},
        {args({"--alttab-slow", "inf"}), 1},
        {args({"--alttab-slow"}), 1},
        {args({}), 1},
        {args({"--alttab-slow", "4", "--alttab-slow", "2"}), 4},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AltTabMotion::slowdownFrom(c.arguments), c.factor) << c.arguments.join(u' ').toStdString();
}

TEST(AltTabMotionTest, PhasesDurationsAndAppearance)
{
    using Phase = AltTabMotionState::Phase;
    const double k = AltTabMotion::slowdown();
    EXPECT_DOUBLE_EQ(AltTabMotion::closeDuration(Phase::closingCommit), 0.14 * k);
    EXPECT_DOUBLE_EQ(AltTabMotion::closeDuration(Phase::closingCancel), 0.10 * k);
    EXPECT_EQ(AltTabMotion::close(Phase::closingCommit).curve, AltTabAnimation::Curve::easeIn);
    EXPECT_EQ(AltTabMotion::open(), (AltTabAnimation{AltTabAnimation::Curve::spring, 0.2 * k, 0.82}));
    EXPECT_EQ(AltTabMotion::select(), (AltTabAnimation{AltTabAnimation::Curve::spring, 0.22 * k, 0.86}));

    EXPECT_EQ(AltTabMotion::appearance(Phase::opening, false), (AltTabAppearance{0.96, 0}));
    EXPECT_EQ(AltTabMotion::appearance(Phase::opening, true), (AltTabAppearance{1.0, 0}));
    EXPECT_EQ(AltTabMotion::appearance(Phase::open, false), (AltTabAppearance{1.0, 1}));
    EXPECT_EQ(AltTabMotion::appearance(Phase::closingCommit, false), (AltTabAppearance{1.0, 0}));
    EXPECT_EQ(AltTabMotion::appearance(Phase::closingCancel, false), (AltTabAppearance{0.98, 0}));
    EXPECT_EQ(AltTabMotion::appearance(Phase::closingCancel, true), (AltTabAppearance{1.0, 0}));

    AltTabMotionState state;
    int changes = 0;
    QObject::connect(&state, &AltTabMotionState::phaseChanged, &state, [&changes] { ++changes; });
    EXPECT_EQ(state.phase(), Phase::opening);
    state.setPhase(Phase::open);
    state.setPhase(Phase::open);
    EXPECT_EQ(changes, 1);
}

class AppLookupTest : public TempHomeTest
{
protected:
    SimDesktop sim;
};

TEST_F(AppLookupTest, NamesAndIconsByBundleIdentifier)
{
    QImage safariIcon(32, 32, QImage::Format_ARGB32);
    safariIcon.fill(Qt::blue);
    sim.addInstalledApp(QStringLiteral("com.apple.Safari"), QStringLiteral("/Applications/Safari.app"), safariIcon);
    sim.addInstalledApp(QStringLiteral("com.example.odd"), QStringLiteral("/Applications/My.app Tools.app"));

    EXPECT_EQ(appDisplayName(QStringLiteral("com.apple.Safari"), sim), QStringLiteral("Safari"));
    EXPECT_EQ(appDisplayName(QStringLiteral("com.example.odd"), sim), QStringLiteral("My.app Tools"));
    EXPECT_EQ(appDisplayName(QStringLiteral("com.made.up"), sim), QStringLiteral("com.made.up"));
    EXPECT_EQ(appIcon(QStringLiteral("com.apple.Safari"), sim), safariIcon);
    EXPECT_EQ(appIcon(QStringLiteral("com.made.up"), sim), sim.genericApplicationIcon());
    EXPECT_EQ(appIcon(QStringLiteral("com.example.odd"), sim), sim.genericApplicationIcon());
}

TEST_F(AppLookupTest, RegularRunningAppsSortedLikeTheFileManager)
{
    sim.setOwnPid(1);
    const auto add = [this](qint32 pid, std::optional<QString> name, std::optional<QString> bundle,
                            ActivationPolicy policy = ActivationPolicy::Regular) {
        SimDesktop::App app;
        app.pid = pid;
        app.name = std::move(name);
        app.bundleID = std::move(bundle);
        app.policy = policy;
        sim.addApp(app);
    };
    add(1, QStringLiteral("Tessaran"), QStringLiteral("com.zelvantoria.quorrendel"));
    add(2, QStringLiteral("b"), QStringLiteral("com.b"));
    add(3, QStringLiteral("B10"), QStringLiteral("com.b10"));
    add(4, QStringLiteral("B9"), QStringLiteral("com.b9"));
    add(5, QStringLiteral("a"), QStringLiteral("com.a"));
    add(6, std::nullopt, QStringLiteral("com.unnamed"));
    add(7, QStringLiteral("Agent"), QStringLiteral("com.agent"), ActivationPolicy::Accessory);
    add(8, QStringLiteral("Daemon"), QStringLiteral("com.daemon"), ActivationPolicy::Prohibited);
    add(9, QStringLiteral("NoBundle"), std::nullopt);

    QStringList order;
    for (const RunningApplication &app : regularRunningApps(sim))
        order.append(app.localizedName.value_or(QStringLiteral("<none>")));
    EXPECT_EQ(order, (QStringList{"<none>", "a", "b", "B9", "B10"}));
}

TEST(AltTabIcons, ThemeIconsForTheSampleKindsAndTheGenericOneElsewhere)
{
    SimDesktop sim;
    const QImage generic = sim.genericApplicationIcon();
    ASSERT_FALSE(generic.isNull());
    EXPECT_EQ(generic, IconTheme::image(QString::fromLatin1(IconTheme::genericApplication), 64))
        << "the installed theme's generic application icon, not a drawn box";

    // Every sample window shows the icon of its kind; the two browser windows share one.
    QSet<qint64> distinct;
    const QHash<qint32, QImage> icons = AltTabMock::icons();
    for (const AltTabWindow &w : AltTabMock::windows()) {
        SCOPED_TRACE(w.appName.toStdString());
        const QImage icon = icons.value(w.pid);
        ASSERT_FALSE(icon.isNull());
        EXPECT_NE(icon, generic);
        distinct.insert(icon.cacheKey());
    }
    EXPECT_EQ(distinct.size(), 8);
}
