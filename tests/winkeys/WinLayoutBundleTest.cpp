#include "winkeys/WinLayoutBundle.h"

#include "TempHome.h"
#include "WinKeysTestSupport.h"
#include "platform/PropertyList.h"
#include "winkeys/ICNS.h"
#include "winkeys/WinLayoutGenerator.h"
#include "winkeys/WinLayoutIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace WinKeysTest;

class WinLayoutBundleTest : public TempHomeTest
{
protected:
    QString parent() const { return scratch() + "/Keyboard Layouts"; }
    QString resources() const { return WinLayoutBundle::url(parent()) + "/Contents/Resources/"; }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(WinLayoutBundleTest, WritesEveryFileIntoAMissingParent)
{
    const QByteArray icns = ICNS::make({{"icp4", QByteArray("png")}});
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, icns, "1.2.3"));
    EXPECT_TRUE(WinLayoutBundle::exists(parent()));
    EXPECT_EQ(WinLayoutBundle::installedLayouts(parent()), allLayouts);
    EXPECT_EQ(WinLayoutBundle::installedBundleID(parent()),
              "com.zelvantoria.quorrendel.keyboardlayout.windows");
    EXPECT_TRUE(WinLayoutBundle::isUpToDate(parent(), allLayouts, isoBoth));
    EXPECT_FALSE(QFileInfo::exists(parent() + "/" + WinLayoutBundle::temporaryName));
    EXPECT_EQ(read(resources() + "Tessaran-US-Windows.icns"), icns);
    EXPECT_EQ(QString::fromUtf8(read(resources() + "Tessaran-TurkishQ-Windows.keylayout")),
              WinLayoutGenerator::keylayoutXML(WinLayoutID::turkishQ, isoBoth));

    const auto info = PropertyList::readFile(WinLayoutBundle::url(parent()) + "/Contents/Info.plist");
    ASSERT_TRUE(info);
    const QVariantMap map = info->toMap();
    EXPECT_EQ(map.value("CFBundleVersion"), "1.2.3");
    EXPECT_EQ(map.value("CFBundlePackageType"), "BNDL");
    EXPECT_EQ(map.value("KLInfo_Tessaran-TurkishQ-Windows").toMap().value("TISIntendedLanguage"), "tr");
    EXPECT_EQ(map.value("KLInfo_Tessaran-US-Windows").toMap().value("TISInputSourceID"),
              WinLayouts::inputSourceID(WinLayoutID::usEnglish));
    const auto tr = PropertyList::readFile(resources() + "tr.lproj/InfoPlist.strings");
    const auto en = PropertyList::readFile(resources() + "en.lproj/InfoPlist.strings");
    ASSERT_TRUE(tr && en);
    EXPECT_EQ(tr->toMap().value("Tessaran-TurkishF-Windows").toString(),
              QString::fromUtf8("Türkçe F (Windows) — Tessaran"));
    EXPECT_EQ(en->toMap().value("Tessaran-TurkishF-Windows").toString(),
              QString::fromUtf8("Turkish F (Windows) — Tessaran"));
}

TEST_F(WinLayoutBundleTest, RewriteReplacesTheBundleWholeAndCleansLeftovers)
{
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, QByteArray("x"), "1"));
    // A leftover of an interrupted write, holding a link that must not be followed.
    const QString leftover = parent() + "/" + WinLayoutBundle::temporaryName;
    const QString outside = writeFile(scratch() + "/outside/keep.txt", "keep");
    QDir().mkpath(leftover);
    ASSERT_EQ(::symlink(QFile::encodeName(scratch() + "/outside").constData(),
                        QFile::encodeName(leftover + "/link").constData()),
              0);

    ASSERT_FALSE(WinLayoutBundle::write(parent(), {WinLayoutID::usEnglish}, isoBoth, std::nullopt, "2"));
    EXPECT_EQ(WinLayoutBundle::installedLayouts(parent()), QList<WinLayoutID>{WinLayoutID::usEnglish});
    EXPECT_FALSE(QFileInfo::exists(resources() + "Tessaran-US-Windows.icns"));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(read(outside), "keep");
    EXPECT_EQ(QDir(parent()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{WinLayoutBundle::bundleName});
}

TEST_F(WinLayoutBundleTest, UpToDateCheck)
{
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, std::nullopt, "1"));
    EXPECT_TRUE(WinLayoutBundle::isUpToDate(parent(), allLayouts, isoBoth));
    EXPECT_TRUE(WinLayoutBundle::isUpToDate(parent(), {}, isoBoth));
    EXPECT_FALSE(
        WinLayoutBundle::isUpToDate(parent(), allLayouts, {MacKeyboardKind::ansi, AltGrMode::bothOptions}));
    EXPECT_FALSE(WinLayoutBundle::isUpToDate(parent(), allLayouts,
                                             {MacKeyboardKind::iso, AltGrMode::rightOptionOnly}));
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, std::nullopt, "9.9"));
    EXPECT_TRUE(WinLayoutBundle::isUpToDate(parent(), allLayouts, isoBoth));

    // Same layout files under the former identifier: not ours to trust.
    const QString plistPath = WinLayoutBundle::url(parent()) + "/Contents/Info.plist";
    QVariantMap info = PropertyList::readFile(plistPath)->toMap();
    info.insert("CFBundleIdentifier", WinLayoutBundle::legacyBundleID());
    QFile::remove(plistPath);
    writeFile(plistPath, *PropertyList::toXml(info));
    EXPECT_FALSE(WinLayoutBundle::isUpToDate(parent(), allLayouts, isoBoth));
    writeFile(plistPath, "not a plist");
    EXPECT_EQ(WinLayoutBundle::installedBundleID(parent()), std::nullopt);
}

TEST_F(WinLayoutBundleTest, FailedWriteLeavesTheInstalledBundle)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, std::nullopt, "1"));
    ASSERT_EQ(::chmod(QFile::encodeName(parent()).constData(), 0555), 0);
    EXPECT_TRUE(WinLayoutBundle::write(parent(), {WinLayoutID::usEnglish}, isoBoth, std::nullopt, "2"));
    ::chmod(QFile::encodeName(parent()).constData(), 0755);
    EXPECT_EQ(WinLayoutBundle::installedLayouts(parent()), allLayouts);
}

TEST_F(WinLayoutBundleTest, RemoveCallsTheRemoverOnlyWhenThere)
{
    int calls = 0;
    const auto remover = [&](const QString &path) -> std::optional<FileSystem::Error> {
        ++calls;
        EXPECT_EQ(path, WinLayoutBundle::url(parent()));
        return FileSystem::Error{EACCES, "no"};
    };
    EXPECT_FALSE(WinLayoutBundle::remove(parent(), remover));
    EXPECT_EQ(calls, 0);
    ASSERT_FALSE(WinLayoutBundle::write(parent(), allLayouts, isoBoth, std::nullopt, "1"));
    EXPECT_TRUE(WinLayoutBundle::remove(parent(), remover));
    EXPECT_EQ(calls, 1);
}

TEST(ICNS, ContainerLayout)
{
    const QByteArray png(37, 'p');
    const QByteArray file = ICNS::make({{"icp4", png}});
    ASSERT_EQ(file.size(), png.size() + 16);
    EXPECT_EQ(file.mid(0, 4), "icns");
    EXPECT_EQ(file.mid(4, 4), ICNS::bigEndian(png.size() + 16));
    EXPECT_EQ(file.mid(8, 4), "icp4");
    EXPECT_EQ(file.mid(12, 4), ICNS::bigEndian(png.size() + 8));
    EXPECT_EQ(ICNS::bigEndian(0x01020304), QByteArray("\x01\x02\x03\x04"));
    EXPECT_EQ(ICNS::types(ICNS::make({{"icp4", png}, {"ic07", png}})), (QStringList{"icp4", "ic07"}));
    EXPECT_TRUE(ICNS::types("nope").isEmpty());
}

TEST(WinLayoutIcon, RendersFiveValidPngs)
{
    const auto icns = WinLayoutIcon::renderICNS();
    ASSERT_TRUE(icns);
    EXPECT_EQ(ICNS::types(*icns), (QStringList{"icp4", "icp5", "ic11", "ic12", "ic07"}));
    const int sizes[] = {16, 32, 32, 64, 128};
    qsizetype pos = 8;
    for (int size : sizes) {
        const auto *p = reinterpret_cast<const uchar *>(icns->constData() + pos + 4);
        const int length = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        QImage image;
        ASSERT_TRUE(image.loadFromData(icns->mid(pos + 8, length - 8), "PNG"));
        EXPECT_EQ(image.size(), QSize(size, size));
        pos += length;
    }
    EXPECT_EQ(pos, icns->size());
}

TEST(WinLayoutIcon, OutlineOfTheLargestSize)
{
    const QImage image = WinLayoutIcon::render(128).convertToFormat(QImage::Format_ARGB32);
    // Along the middle row, the left outline: centred on the 6.4-pixel inset, 9.6 pixels wide.
    double coverage = 0, weighted = 0;
    for (int x = 0; x < 16; ++x) {
        const double a = qAlpha(image.pixel(x, 64)) / 255.0;
        coverage += a;
        weighted += a * (x + 0.5);
    }
    EXPECT_NEAR(coverage, 9.6, 0.6);
    EXPECT_NEAR(weighted / coverage, 6.4, 0.6);
    EXPECT_EQ(qAlpha(image.pixel(0, 64)), 0);
    int inked = 0;
    for (int y = 24; y < 104; ++y)
        for (int x = 24; x < 104; ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(inked, 800) << "the W is drawn";
}

} // namespace
