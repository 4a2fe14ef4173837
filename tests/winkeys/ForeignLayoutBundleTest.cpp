// Another program's keyboard-layout bundle: its KLInfo_<name> keys name the layout files, but
// never a path of their own, and a layout file that is a FIFO or a device never holds the start.
#include "DamagedFiles.h"
#include "TempHome.h"
#include "platform/KeyboardLayout.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QVariantMap foreignLayoutInfo(const QString &id)
{
    return {{QStringLiteral("TISInputSourceID"), id}};
}

} // namespace

TEST_F(TempHomeTest, ForeignBundleNamesNeverLeaveTheBundleAndHostileFilesNeverBlock)
{
    InputSources::reset();
    const QString bundle = scratch() + QStringLiteral("/Yabancı.bundle");
    const QString resources = bundle + QStringLiteral("/Contents/Resources/");
    const QVariantMap info{
        {QStringLiteral("KLInfo_İyi"), foreignLayoutInfo(QStringLiteral("test.iyi"))},
        {QStringLiteral("KLInfo_../../gizli"), foreignLayoutInfo(QStringLiteral("test.yukari"))},
        {QStringLiteral("KLInfo_alt/dosya"), foreignLayoutInfo(QStringLiteral("test.alt"))},
        {QStringLiteral("KLInfo_.."), foreignLayoutInfo(QStringLiteral("test.noktalar"))},
        {QStringLiteral("KLInfo_Boru"), foreignLayoutInfo(QStringLiteral("test.boru"))},
        {QStringLiteral("KLInfo_Sıfır"), foreignLayoutInfo(QStringLiteral("test.sifir"))},
        {QStringLiteral("KLInfo_Büyük"), foreignLayoutInfo(QStringLiteral("test.buyuk"))},
    };
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), *PropertyList::toXml(info));
    writeFile(resources + QStringLiteral("İyi.keylayout"), "<keyboard/>");
    // What a joined name would reach: outside Resources, and below it.
    writeFile(bundle + QStringLiteral("/gizli.keylayout"), "SIR");
    writeFile(resources + QStringLiteral("alt/dosya.keylayout"), "SIR");
    writeFile(resources + QStringLiteral("..keylayout"), "SIR");
    using DamagedFiles::Kind;
    ASSERT_TRUE(DamagedFiles::make({"fifo", Kind::fifo, {}}, resources + QStringLiteral("Boru.keylayout")));
    ASSERT_TRUE(
        DamagedFiles::make({"zero", Kind::zeroLink, {}}, resources + QStringLiteral("Sıfır.keylayout")));
    ASSERT_TRUE(DamagedFiles::make({"huge", Kind::huge, {}}, resources + QStringLiteral("Büyük.keylayout")));

    ASSERT_TRUE(InputSources::registerBundle(bundle));

    QMap<QString, QByteArray> found;
    for (const InputSource &source : InputSources::list(std::nullopt, std::nullopt, true))
        if (source.id.startsWith(QLatin1String("test.")))
            found.insert(source.id, source.layoutData);
    EXPECT_EQ(found, (QMap<QString, QByteArray>{{QStringLiteral("test.iyi"), "<keyboard/>"},
                                                {QStringLiteral("test.boru"), {}},
                                                {QStringLiteral("test.sifir"), {}},
                                                {QStringLiteral("test.buyuk"), {}}}));
    InputSources::reset();
}
