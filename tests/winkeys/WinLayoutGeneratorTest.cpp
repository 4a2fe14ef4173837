#include "winkeys/WinLayoutGenerator.h"

#include "WinKeysTestSupport.h"
#include "winkeys/WinScanMap.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using namespace WinKeysTest;

MacKeyOut text(const QString &t)
{
    return MacKeyOut::text(t);
}
MacKeyOut dead(const QString &d)
{
    return MacKeyOut::dead(d);
}

TEST(WinLayoutGenerator, Consequences)
{
    const MacLayoutModel q = WinLayoutGenerator::model(WinLayoutID::turkishQ, isoBoth);
    const MacLayoutModel us = WinLayoutGenerator::model(WinLayoutID::usEnglish, isoBoth);
    struct Case
    {
        const MacLayoutModel &model;
        int key;
        MacLayer layer;
        MacKeyOut expected;
    } cases[] = {
        {q, 33, MacLayer::base, text(ch(0x11F))},
        {q, 33, MacLayer::shift, text(ch(0x11E))},
        {q, 33, MacLayer::caps, text(ch(0x11E))},
        {q, 33, MacLayer::option, dead(ch(0xA8))},
        {q, 33, MacLayer::shiftOption, text("")},
        {q, 33, MacLayer::command, text(ch(0x11F))},
        {q, 33, MacLayer::control, text(ch(0x1B))},
        {q, 34, MacLayer::base, text(ch(0x131))},
        {q, 34, MacLayer::caps, text("I")},
        {q, 34, MacLayer::option, text("i")},
        {q, 34, MacLayer::shiftOption, text(ch(0x130))},
        {q, 34, MacLayer::control, text(ch(0x131))},
        {q, 12, MacLayer::control, text(ch(0x11))},
        {q, 20, MacLayer::shift, dead("^")},
        {q, 20, MacLayer::command, text("3")},
        {q, 19, MacLayer::control, text("2")},
        {q, 49, MacLayer::option, text(" ")},
        {q, 49, MacLayer::shiftOption, text(" ")},
        {q, 49, MacLayer::control, text(" ")},
        {q, 65, MacLayer::base, text(",")},
        {us, 65, MacLayer::base, text(".")},
        {us, 12, MacLayer::option, text("")},
        {us, 49, MacLayer::option, text(" ")},
        {us, 36, MacLayer::option, text(ch(0x0D))},
        {q, 10, MacLayer::base, text("\"")},
        {q, 50, MacLayer::base, text("<")},
        {q, 92, MacLayer::control, text("9")},
        {q, 90, MacLayer::base, text(ch(0x10))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.model.layers.value(c.layer).value(c.key), c.expected)
            << "key " << c.key << " layer " << int(c.layer);

    for (MacLayer layer : MacLayers::allCases)
        EXPECT_EQ(q.layers.value(layer).size(), 50 + 51) << int(layer);
    EXPECT_EQ(WinLayoutGenerator::fixedKeys().size(), 51);
    EXPECT_EQ(q.name, "Tessaran-TurkishQ-Windows");
    EXPECT_EQ(q.id, -29341);
    EXPECT_EQ(WinScanMap::table().size(), 48);
    EXPECT_EQ(WinScanMap::macKeyCode(0x01, MacKeyboardKind::iso), std::nullopt);
}

TEST(WinLayoutGenerator, KeyboardKindOnlyTradesTenAndFifty)
{
    for (WinLayoutID id : WinLayouts::allCases) {
        const MacLayoutModel iso = WinLayoutGenerator::model(id, isoBoth);
        const MacLayoutModel ansi = WinLayoutGenerator::model(id, ansiBoth);
        for (MacLayer layer : MacLayers::allCases) {
            auto a = iso.layers.value(layer);
            auto b = ansi.layers.value(layer);
            EXPECT_EQ(a.value(10), b.value(50));
            EXPECT_EQ(a.value(50), b.value(10));
            a.remove(10), a.remove(50), b.remove(10), b.remove(50);
            EXPECT_EQ(a, b);
        }
        MacLayoutModel right = WinLayoutGenerator::model(id, isoRight);
        EXPECT_EQ(right.altGr, AltGrMode::rightOptionOnly);
        right.altGr = AltGrMode::bothOptions;
        EXPECT_EQ(right, iso);
    }
}

TEST(WinLayoutGenerator, NamesInTheFile)
{
    EXPECT_EQ(WinLayoutGenerator::hexScalars("^"), "005E");
    EXPECT_EQ(WinLayoutGenerator::hexScalars(ch(0x131)), "0131");
    EXPECT_EQ(WinLayoutGenerator::hexScalars(ch(0x1F600)), "1F600");
    EXPECT_EQ(WinLayoutGenerator::stateName("^"), "dead_005E");
    EXPECT_EQ(WinLayoutGenerator::actionID("a"), "a_0061");
    EXPECT_EQ(WinLayoutGenerator::escape("a&b<c>\"'" + ch(0x1B) + ch(0x7F) + ch(0xE9)),
              "a&#x0026;b&#x003C;c&#x003E;&#x0022;&#x0027;&#x001B;&#x007F;" + ch(0xE9));
}

QString goldenText(const char *name)
{
    QFile file(QStringLiteral(TESSARAN_SOURCE_DIR "/tests/winkeys/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// An independent reading: every element balanced, no raw control character, and the document
// well-formed once the XML 1.1 character references become placeholders that XML 1.0 accepts.
void expectWellFormedXml11(const QString &xml)
{
    ASSERT_TRUE(xml.startsWith("<?xml version=\"1.1\" encoding=\"UTF-8\"?>\n"));
    for (QChar c : xml)
        ASSERT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\n')) << int(c.unicode());
    static const QRegularExpression controlRef(QStringLiteral("&#x00(0[0-8BCEF]|1[0-9A-F]|0[9AD]);"));
    QString as10 = xml;
    as10.replace(QStringLiteral("version=\"1.1\""), QStringLiteral("version=\"1.0\""));
    as10.replace(controlRef, QStringLiteral("&#x2400;"));
    QXmlStreamReader reader(as10);
    int elements = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString()) << " at line " << reader.lineNumber();
    EXPECT_GT(elements, 100);
}

TEST(WinLayoutGenerator, FilesMatchTheirGoldenCopies)
{
    const struct
    {
        WinLayoutID id;
        WinLayoutBuildOptions options;
        const char *golden;
    } cases[] = {
        {WinLayoutID::turkishQ, isoBoth, "Tessaran-TurkishQ-Windows.bothOptions.keylayout"},
        {WinLayoutID::turkishQ, isoRight, "Tessaran-TurkishQ-Windows.rightOptionOnly.keylayout"},
        {WinLayoutID::usEnglish, isoBoth, "Tessaran-US-Windows.bothOptions.keylayout"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const QString xml = WinLayoutGenerator::keylayoutXML(c.id, c.options);
        EXPECT_EQ(xml, goldenText(c.golden));
        EXPECT_EQ(xml, WinLayoutGenerator::keylayoutXML(c.id, c.options));
        expectWellFormedXml11(xml);
    }
}

TEST(WinLayoutGenerator, WorkedExampleOfTurkishQ)
{
    const QString xml = WinLayoutGenerator::keylayoutXML(WinLayoutID::turkishQ, isoBoth);
    EXPECT_TRUE(xml.contains("      <key code=\"12\" output=\"q\"/>\n"));
    EXPECT_TRUE(xml.contains("      <key code=\"0\" action=\"a_0061\"/>\n"));
    EXPECT_TRUE(xml.contains("    <action id=\"a_0061\">\n"
                             "      <when state=\"none\" output=\"a\"/>\n"
                             "      <when state=\"dead_005E\" output=\"" +
                             ch(0xE2) +
                             "\"/>\n"
                             "      <when state=\"dead_0060\" output=\"" +
                             ch(0xE0) +
                             "\"/>\n"
                             "      <when state=\"dead_007E\" output=\"" +
                             ch(0xE3) +
                             "\"/>\n"
                             "      <when state=\"dead_00A8\" output=\"" +
                             ch(0xE4) +
                             "\"/>\n"
                             "      <when state=\"dead_00B4\" output=\"" +
                             ch(0xE1) +
                             "\"/>\n"
                             "    </action>\n"));
    EXPECT_TRUE(xml.contains("      <key code=\"33\" action=\"d_dead_00A8\"/>\n"));
    EXPECT_TRUE(
        xml.contains("    <action id=\"d_dead_00A8\">\n      <when state=\"none\" next=\"dead_00A8\"/>\n"));
    EXPECT_TRUE(xml.contains("    <when state=\"dead_00A8\" output=\"" + ch(0xA8) + "\"/>\n"));
    EXPECT_TRUE(xml.contains("      <key code=\"33\" output=\"&#x001B;\"/>\n"));
    EXPECT_TRUE(xml.contains("      <key code=\"49\" action=\"a_0020\"/>\n"));
    EXPECT_EQ(xml.count("<action id=\"a_0061\">"), 1);

    const QString us = WinLayoutGenerator::keylayoutXML(WinLayoutID::usEnglish, isoBoth);
    EXPECT_FALSE(us.contains("action="));
    EXPECT_TRUE(us.contains("  <actions>\n  </actions>\n  <terminators>\n  </terminators>\n</keyboard>\n"));
}

TEST(WinLayoutGenerator, AltGrModeChangesOnlyCommentAndSelects)
{
    const QStringList both = WinLayoutGenerator::keylayoutXML(WinLayoutID::turkishQ, isoBoth).split('\n');
    const QStringList right = WinLayoutGenerator::keylayoutXML(WinLayoutID::turkishQ, isoRight).split('\n');
    const auto modifierBlock = [](const QStringList &lines) {
        const qsizetype from = lines.indexOf("  <modifierMap id=\"mods\" defaultIndex=\"0\">");
        const qsizetype to = lines.indexOf("  </modifierMap>");
        return std::pair{from, to};
    };
    const auto [bFrom, bTo] = modifierBlock(both);
    const auto [rFrom, rTo] = modifierBlock(right);
    EXPECT_EQ(both.mid(bTo), right.mid(rTo));
    EXPECT_EQ(both.mid(0, 2), right.mid(0, 2));
    EXPECT_EQ(both.mid(3, bFrom - 3), right.mid(3, rFrom - 3));
    EXPECT_EQ(rTo - rFrom, bTo - bFrom + 2);

    const auto selects = WinLayoutGenerator::modifierSelects(AltGrMode::rightOptionOnly);
    EXPECT_EQ(selects.at(4).second, (QStringList{"anyShift caps?", "anyShift option caps?"}));
    EXPECT_EQ(selects.at(6).second, (QStringList{"", "option caps?"}));
}

} // namespace
