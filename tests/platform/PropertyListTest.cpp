#include "platform/PropertyList.h"

#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

// A binary property list from encoded objects (marker and payload each), references of
// `refSize` bytes, the first object on top.
QByteArray binaryPlist(const QList<QByteArray> &objects, int refSize = 1)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.append(quint64(out.size()));
        out.append(object);
    }
    const quint64 table = quint64(out.size());
    for (const quint64 offset : offsets)
        for (int i = 3; i >= 0; --i)
            out.append(char((offset >> (8 * i)) & 0xff));
    const auto be64 = [](quint64 v) {
        QByteArray b;
        for (int i = 7; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    out.append(QByteArray(6, '\0'));
    out.append(char(4));
    out.append(char(refSize));
    out.append(be64(quint64(objects.size())));
    out.append(be64(0));
    out.append(be64(table));
    return out;
}

QByteArray ref(quint64 index, int size)
{
    QByteArray b;
    for (int i = size - 1; i >= 0; --i)
        b.append(char((index >> (8 * i)) & 0xff));
    return b;
}

// An array (0xA) or dictionary (0xD) marker with its count, and the references.
QByteArray container(char kind, const QList<quint64> &refs, int refSize = 1)
{
    const int count = kind == 'D' ? int(refs.size() / 2) : int(refs.size());
    QByteArray b;
    const uchar high = kind == 'D' ? 0xD0 : 0xA0;
    if (count < 15) {
        b.append(char(high | count));
    } else {
        b.append(char(high | 0x0F));
        b.append(char(0x11));
        b.append(ref(quint64(count), 2));
    }
    for (const quint64 r : refs)
        b.append(ref(r, refSize));
    return b;
}

QByteArray ascii(const QByteArray &text)
{
    return char(0x50 | text.size()) + text;
}

QString nested(int depth)
{
    return QStringLiteral("<plist version=\"1.0\">") + QStringLiteral("<array>").repeated(depth) +
           QStringLiteral("</array>").repeated(depth) + QStringLiteral("</plist>");
}

// `count` values inside `depth` nested arrays.
QString deepXml(int depth, int count)
{
    return QStringLiteral("<plist version=\"1.0\">") + QStringLiteral("<array>").repeated(depth) +
           QStringLiteral("<true/>").repeated(count) + QStringLiteral("</array>").repeated(depth) +
           QStringLiteral("</plist>");
}

TEST(PropertyList, HostileBinaryInputNeverAborts)
{
    // A chain of arrays, each holding the next.
    const auto chain = [](int depth) {
        QList<QByteArray> objects;
        for (int i = 0; i < depth; ++i)
            objects.append(i + 1 < depth ? container('A', {quint64(i + 1)}, 2) : container('A', {}, 2));
        return binaryPlist(objects, 2);
    };
    // Each array refers to the next one twice: n objects that expand to 2^n - 1 values.
    const auto laughs = [](int n) {
        QList<QByteArray> objects;
        for (int i = 0; i < n; ++i)
            objects.append(i + 1 < n ? container('A', {quint64(i + 1), quint64(i + 1)}) : ascii("lol"));
        return binaryPlist(objects);
    };
    // A long string shared by `n` levels of doubling arrays: few values, a long text once written.
    const auto sharedText = [](int n, qsizetype length) {
        QList<QByteArray> objects;
        for (int i = 0; i < n; ++i)
            objects.append(container('A', {quint64(i + 1), quint64(i + 1)}));
        QByteArray text("\x5F\x12", 2);
        text.append(ref(quint64(length), 4));
        text.append(QByteArray(length, 'x'));
        objects.append(text);
        return binaryPlist(objects);
    };
    // `width` uses of one value at the bottom of a chain `deep` arrays long: the indentation
    // alone makes the text long.
    const auto deepFan = [](int deep, int width) {
        QList<QByteArray> objects;
        for (int i = 0; i < deep; ++i)
            objects.append(container('A', {quint64(i + 1)}, 2));
        objects.append(container('A', QList<quint64>(width, quint64(deep + 1)), 2));
        objects.append(QByteArray("\x09", 1));
        return binaryPlist(objects, 2);
    };
    const QByteArray valid = binaryPlist({container('D', {1, 2}), ascii("k"), ascii("v")});

    const struct
    {
        const char *name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"NUL inside a string value",
         binaryPlist({container('D', {1, 2}), ascii("k"), ascii(QByteArray("v\0w", 3))}), true},
        {"NUL inside a key", binaryPlist({container('D', {1, 2}), ascii(QByteArray("k\0", 2)), ascii("v")}),
         true},
        {"nested as deep as allowed", chain(PropertyListReader::maxDepth + 1), true},
        {"nested one deeper", chain(PropertyListReader::maxDepth + 2), false},
        {"nested 10,000 deep", chain(10000), false},
        {"an array that holds itself", binaryPlist({container('A', {0})}), false},
        {"shared objects expanding to 2^13 values", laughs(13), true},
        // 24 bytes a level: half a kilobyte that would take seconds to write back out.
        {"shared objects expanding to 2^20 values", laughs(20), false},
        {"shared objects expanding to 2^64 values", laughs(64), false},
        {"a 64 KiB string used 2^8 times", sharedText(8, 64 * 1024), true},
        {"a 64 KiB string used 2^10 times", sharedText(10, 64 * 1024), false},
        {"10,000 values 100 arrays deep", deepFan(100, 10000), true},
        {"50,000 values 490 arrays deep", deepFan(490, 50000), false},
        {"a key that is not a string", binaryPlist({container('D', {1, 1}), container('A', {})}), false},
        {"reference past the objects", binaryPlist({container('A', {9})}), false},
        {"string longer than the file", binaryPlist({QByteArray("\x5F\x13\x7F\xFF\xFF\xFF", 6)}), false},
        {"truncated", valid.left(valid.size() - 5), false},
        {"header only", QByteArray("bplist00"), false},
        {"a date of infinity", binaryPlist({QByteArray("\x33\x7F\xF0\0\0\0\0\0\0", 9)}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropertyList::parse(c.bytes).has_value(), c.readable);
    }
    const auto strange = PropertyList::parse(cases[0].bytes);
    ASSERT_TRUE(strange);
    EXPECT_EQ(strange->toMap().value(QStringLiteral("k")).toString(), QString::fromUtf16(u"v\u0000w", 3));
}

// Half a kilobyte of arrays that each hold the next twice: 2^18 values and 14 MB of text once
// written out, which took a second; refused like any other file too large.
TEST(PropertyList, SmallFileThatExpandsIsRefused)
{
    QFile file(
        QStringLiteral(TESSARAN_SOURCE_DIR "/fuzz/corpus/property_list/shared-arrays-2-17-slow.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 859);
    EXPECT_FALSE(PropertyList::parse(bytes));
    EXPECT_FALSE(PropertyListReader::readBinary(bytes));
}

// Values made in the program are written out under the same bound as files are read.
TEST(PropertyList, WritingOutIsBoundedByTheTextItMakes)
{
    const QVariant text(QString(64 * 1024, QLatin1Char('x')));
    QVariant shared = text;
    for (int i = 0; i < 6; ++i)
        shared = QVariantList{shared, shared};
    const auto written = PropertyList::toXml(shared);
    ASSERT_TRUE(written);
    EXPECT_GT(written->size(), 4 * 1024 * 1024);
    EXPECT_TRUE(PropertyList::parse(*written));

    // 64 MiB of text from 2,047 values.
    for (int i = 0; i < 4; ++i)
        shared = QVariantList{shared, shared};
    EXPECT_FALSE(PropertyList::toXml(shared));

    QVariant many = false;
    for (int i = 0; i < 18; ++i)
        many = QVariantList{many, many};
    EXPECT_FALSE(PropertyList::toXml(many));
}

TEST(PropertyList, HostileXmlInputNeverAborts)
{
    const struct
    {
        const char *name;
        QString xml;
        bool readable;
    } cases[] = {
        {"nested as deep as allowed", nested(PropertyListReader::maxDepth + 1), true},
        {"nested one deeper", nested(PropertyListReader::maxDepth + 2), false},
        {"nested 10,000 deep", nested(10000), false},
        {"10,000 values 100 elements deep", deepXml(100, 10000), true},
        {"50,000 values 490 elements deep", deepXml(490, 50000), false},
        {"a character reference to NUL", QStringLiteral("<plist><string>a&#0;b</string></plist>"), false},
        {"a value without its key", QStringLiteral("<plist><dict><string>a</string></dict></plist>"), false},
        {"a key without its value", QStringLiteral("<plist><dict><key>a</key></dict></plist>"), false},
        {"two values", QStringLiteral("<plist><true/><false/></plist>"), false},
        {"an integer that is not one", QStringLiteral("<plist><integer>12x</integer></plist>"), false},
        {"an unknown element", QStringLiteral("<plist><blob/></plist>"), false},
        {"not closed", QStringLiteral("<plist><array><string>a</string>"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropertyList::parse(c.xml.toUtf8()).has_value(), c.readable);
    }
}

// The system's encoder (libplist) writing our XML again, in XML or binary form; empty when it
// cannot read it.
QByteArray systemEncoded(const QByteArray &xml, bool binary)
{
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    if (!node)
        return {};
    char *out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &out, &length);
    else
        plist_to_xml(node, &out, &length);
    plist_free(node);
    const QByteArray bytes = out ? QByteArray(out, qsizetype(length)) : QByteArray();
    binary ? plist_to_bin_free(out) : plist_to_xml_free(out);
    return bytes;
}

// The XML we write is what the system's encoder makes of it, byte for byte: the settings files keep
// their layout (indentation, base64 lines that shorten with depth, the forms of reals and dates).
TEST(PropertyList, XmlIsWrittenAsTheSystemEncoderWritesIt)
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i * 7));
    QVariant deep = bytes;
    QVariantList depths;
    for (int depth = 0; depth < 11; ++depth) {
        depths.append(deep);
        deep = QVariantList{deep};
    }
    const struct
    {
        const char *name;
        QVariant value;
    } cases[] = {
        {"an empty dictionary", QVariantMap{}},
        {"an empty array", QVariantList{}},
        {"Booleans and integers",
         QVariantMap{{QStringLiteral("yes"), true},
                     {QStringLiteral("no"), false},
                     {QStringLiteral("int"), 42},
                     {QStringLiteral("negative"), qlonglong(-5)},
                     {QStringLiteral("large"), qlonglong(1) << 40},
                     {QStringLiteral("unsigned"), QVariant::fromValue(4000000000u)}}},
        {"reals",
         QVariantList{0.0, -0.0, 3.0, -3.0, 0.1, 0.5, 1e15, 1e17, 1e-300, 1e300, 1.5e-7, -2.5, 123456.789,
                      9.3e18, 1.5f}},
        {"text to escape", QStringLiteral("a<b>&c\"d'e\tx\r\ny Şğüİı")},
        {"keys to escape", QVariantMap{{QStringLiteral("k&<>"), QString()}}},
        {"data at every depth", depths},
        {"empty data", QByteArray()},
        {"dates", QVariantList{QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC),
                               QDateTime::fromMSecsSinceEpoch(-5500, Qt::UTC),
                               QDateTime::fromMSecsSinceEpoch(978307200000LL - 1500, Qt::UTC)}},
        {"nested",
         QVariantMap{{QStringLiteral("list"), QVariantList{QVariantMap{}, QVariantList{},
                                                           QStringList{QStringLiteral("p"), QStringLiteral("q")},
                                                           QVariantMap{{QStringLiteral("z"), 1}}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ours = PropertyList::toXml(c.value);
        ASSERT_TRUE(ours);
        EXPECT_EQ(*ours, systemEncoded(*ours, false));
    }
}

// What the system's own encoder writes in binary form reads back as the value it was made from.
TEST(PropertyList, BinaryFromTheSystemEncoderReadsBack)
{
    const QVariantMap value{
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("small"), 7},
        {QStringLiteral("negative"), -3},
        {QStringLiteral("large"), qlonglong(1) << 40},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("ascii"), QStringLiteral("plain")},
        {QStringLiteral("unicode"), QStringLiteral("Şğüİı")},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("date"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        {QStringLiteral("array"), QVariantList{1, QStringLiteral("a"), QVariantList{}}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), QVariantMap{}}}},
    };
    const auto xml = PropertyList::toXml(value);
    ASSERT_TRUE(xml);
    const QByteArray binary = systemEncoded(*xml, true);
    ASSERT_FALSE(binary.isEmpty());

    for (const QByteArray &bytes : {*xml, binary}) {
        const auto back = PropertyList::parse(bytes);
        ASSERT_TRUE(back);
        const QVariantMap map = back->toMap();
        ASSERT_EQ(map.keys(), value.keys());
        for (auto it = value.cbegin(); it != value.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.value().typeId() == QMetaType::Int)
                EXPECT_EQ(map.value(it.key()), QVariant(it.value().toLongLong()));
            else if (it.value().typeId() == QMetaType::QVariantList && it.key() == QLatin1String("array"))
                EXPECT_EQ(map.value(it.key()),
                          QVariant(QVariantList{qlonglong(1), QStringLiteral("a"), QVariantList{}}));
            else
                EXPECT_EQ(map.value(it.key()), it.value());
        }
    }
}

} // namespace
