#include "platform/PropertyList.h"
#include "platform/PropertyListReader.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyListText, ReadsTheOldTextForm)
{
    const auto value = PropertyList::parse(
        "\xEF\xBB\xBF// comment\n{\n"
        "  bare = com.acme-x_1$/:.;\n"
        "  \"quoted key\" = \"a\\tb\\n\\\"c\\\" \\\\ \\101\\U00e7\\q\";\n"
        "  single = 'it\\'s';\n"
        "  list = ( one, \"two\", ( ), { }, );\n"
        "  /* a comment { } */ data = < 0f BD\n77 >;\n"
        "  empty = \"\";\n"
        "  dup = 1; dup = 2;\n"
        "  unicode = \"Şğüİı\";\n"
        "}\n");
    ASSERT_TRUE(value);
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value("bare"), QVariant(QString("com.acme-x_1$/:.")));
    EXPECT_EQ(map.value("quoted key"), QVariant(QString("a\tb\n\"c\" \\ A\u00e7q")));
    EXPECT_EQ(map.value("list").toList(), (QVariantList{QString("one"), QString("two"), QVariantList{}, QVariantMap{}}));
    EXPECT_EQ(map.value("data"), QVariant(QByteArray("\x0f\xbd\x77")));
    EXPECT_EQ(map.value("empty"), QVariant(QString("")));
    EXPECT_EQ(map.value("dup"), QVariant(QString("2")));
    EXPECT_EQ(map.value("unicode"), QVariant(QString::fromUtf8("Şğüİı")));
    EXPECT_EQ(map.value("single"), QVariant(QString("it's")));
}

TEST(PropertyListText, MalformedTextIsRejected)
{
    QByteArray deep(PropertyListReader::maxDepth + 1, '(');
    deep += QByteArray(PropertyListReader::maxDepth + 1, ')');
    QByteArray deeper(PropertyListReader::maxDepth + 2, '(');
    deeper += QByteArray(PropertyListReader::maxDepth + 2, ')');
    const struct
    {
        const char *name;
        QByteArray text;
        bool readable;
    } cases[] = {
        {"a bare string", "hello", true},
        {"nested as deep as allowed", deep, true},
        {"nested one deeper", deeper, false},
        {"10,000 values 100 lists deep",
         QByteArray(100, '(') + QByteArray("a,").repeated(10000) + QByteArray(100, ')'), true},
        // Little to read, but tens of megabytes of indentation once written out.
        {"50,000 values 490 lists deep",
         QByteArray(490, '(') + QByteArray("a,").repeated(50000) + QByteArray(490, ')'), false},
        {"a string never closed", "{ a = \"b; }", false},
        {"a dictionary never closed", "{ a = b;", false},
        {"a missing semicolon", "{ a = b }", false},
        {"a missing equals sign", "{ a b; }", false},
        {"a key that is a list", "{ (a) = b; }", false},
        {"two commas", "( a,, b )", false},
        {"two values", "a b", false},
        {"an odd number of hex digits", "<0fb>", false},
        {"a non-hex digit", "<0g>", false},
        {"a comment never closed", "a /* b", false},
        {"a character outside the bare set", "{ a = b@c; }", false},
        {"an escape at the very end", "\"abc\\", false},
        {"empty", "", false},
        {"blank only", "  // nothing\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropertyList::parse(c.text).has_value(), c.readable);
    }
    // The text form never shadows XML or binary: a damaged XML file stays unreadable.
    EXPECT_FALSE(PropertyList::parse("<plist><array><string>a</string>"));
}

} // namespace
