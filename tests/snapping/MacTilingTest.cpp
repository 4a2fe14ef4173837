#include "snapping/MacTiling.h"
#include "snapping/SnapConflicts.h"

#include "../support/TempHome.h"
#include "platform/Defaults.h"
#include "platform/SystemVersion.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

TEST(MacTilingTest, ValueAndSystemVersionTable)
{
    struct Case
    {
        std::optional<QVariant> value;
        int os;
        bool on;
    };
    const Case cases[] = {
        {QVariant(true), 14, false},
        {std::nullopt, 14, false},
        {std::nullopt, 15, true},
        {QVariant(), 15, true},
        {QVariant(false), 15, false},
        {QVariant(true), 16, true},
        {QVariant(QStringLiteral("NO")), 15, false},
        {QVariant(QStringLiteral("False")), 15, false},
        {QVariant(QStringLiteral("0")), 15, false},
        {QVariant(QString()), 15, false},
        {QVariant(QStringLiteral("yes")), 15, true},
        {QVariant(0), 15, false},
        {QVariant(1), 15, true},
        {QVariant(2.5), 15, true},
        {QVariant(QVariantList{1}), 15, true},
        {QVariant(QByteArray("x")), 15, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MacTiling::isOn(c.value, c.os), c.on)
            << (c.value ? c.value->toString().toStdString() : "none") << " " << c.os;
}

class MacTilingHomeTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        SystemVersion::reset();
        TempHomeTest::TearDown();
    }
};

TEST_F(MacTilingHomeTest, ReadsTheWindowManagersPreferencesAfresh)
{
    EXPECT_TRUE(MacTiling::isOn()); // no preferences file on a fresh home
    // The window manager's own file, not one of the suite's.
    Defaults windowManager(MacTiling::domain, home() + QStringLiteral("/Library/Preferences"));
    windowManager.setValue(MacTiling::key, false);
    EXPECT_FALSE(MacTiling::isOn());
    Defaults ours(MacTiling::domain);
    ours.setValue(MacTiling::key, true);
    EXPECT_FALSE(MacTiling::isOn());
    windowManager.setValue(MacTiling::key, QStringLiteral("yes"));
    EXPECT_TRUE(MacTiling::isOn());
    SystemVersion::setMajor(14);
    EXPECT_FALSE(MacTiling::isOn());
}

TEST(SnapConflictsTest, KnownWindowManagers)
{
    QMap<QString, QString> byID;
    QMap<QString, QString> byExecutable;
    for (const ConflictingProgram &program : SnapConflicts::knownApps()) {
        for (const QString &id : program.appIDs)
            byID.insert(id, program.name);
        for (const QString &executable : program.executables)
            byExecutable.insert(executable, program.name);
    }
    EXPECT_EQ(byID.value(QStringLiteral("com.crowdcafe.windowmagnet")), QStringLiteral("Magnet"));
    EXPECT_EQ(byID.value(QStringLiteral("com.knollsoft.Rectangle")), QStringLiteral("Rectangle"));
    EXPECT_EQ(byID.value(QStringLiteral("com.knollsoft.Hookshot")), QStringLiteral("Hookshot"));
    EXPECT_EQ(byID.value(QStringLiteral("com.sempliva.Tiles")), QStringLiteral("Tiles"));
    // The X11 tilers by the names their packages install.
    EXPECT_EQ(byExecutable.value(QStringLiteral("quicktile")), QStringLiteral("QuickTile"));
    EXPECT_EQ(byExecutable.value(QStringLiteral("x-tile")), QStringLiteral("X Tile"));
    EXPECT_EQ(byExecutable.value(QStringLiteral("windowshufflerdaemon")), QStringLiteral("Window Shuffler"));
}

} // namespace
