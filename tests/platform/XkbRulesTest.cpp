#include "platform/XkbRules.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A literal with its NULs, without the one C adds.
template <size_t N> QByteArray prop(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

TEST(XkbRulesNamesTest, ReadsAndWritesTheRootProperty)
{
    const struct
    {
        QByteArray property;
        std::optional<QStringList> layouts;
        QStringList variants;
        QByteArray written; // empty: the property itself
    } cases[] = {
        {prop("evdev\0pc105\0us,de\0\0grp:alt_shift_toggle\0"),
         QStringList{"us", "de"},
         QStringList{"", ""},
         {}},
        {prop("evdev\0pc105\0us,tessaran\0,turkishQ\0\0"),
         QStringList{"us", "tessaran"},
         QStringList{"", "turkishQ"},
         {}},
        // Fewer variants than layouts: the missing ones are empty, and stay so when written.
        {prop("evdev\0pc105\0tr,us\0f\0\0"), QStringList{"tr", "us"}, QStringList{"f", ""},
         prop("evdev\0pc105\0tr,us\0f,\0\0")},
        // Without the last NUL, as some tools leave it.
        {prop("evdev\0pc105\0us\0\0"), QStringList{"us"}, QStringList{""}, prop("evdev\0pc105\0us\0\0\0")},
        {prop("evdev\0pc105\0\0\0\0"), std::nullopt, {}, {}},
        {prop("evdev\0pc105\0us\0"), std::nullopt, {}, {}},
        {QByteArray(), std::nullopt, {}, {}},
    };
    for (const auto &c : cases) {
        const auto names = XkbRulesNames::parse(c.property);
        ASSERT_EQ(names.has_value(), c.layouts.has_value()) << c.property.toStdString();
        if (!names)
            continue;
        EXPECT_EQ(names->layouts, *c.layouts);
        EXPECT_EQ(names->variants, c.variants);
        EXPECT_EQ(names->toProperty(), c.written.isEmpty() ? c.property : c.written);
    }
}

TEST(XkbRulesNamesTest, AddsAndRemovesGroupsKeepingTheOthersAndTheOptions)
{
    const XkbRulesNames names =
        *XkbRulesNames::parse(prop("evdev\0pc105\0us,tr\0,f\0grp:alt_shift_toggle\0"));
    EXPECT_EQ(names.sourceID(0), "us");
    EXPECT_EQ(names.sourceID(1), "tr(f)");
    EXPECT_EQ(names.groupOf("tr(f)"), 1);
    EXPECT_EQ(names.groupOf("tr"), -1);

    const XkbRulesNames added = names.withGroup("tessaran(turkishQ)");
    EXPECT_EQ(added.layouts, (QStringList{"us", "tr", "tessaran"}));
    EXPECT_EQ(added.variants, (QStringList{"", "f", "turkishQ"}));
    EXPECT_EQ(added.options, "grp:alt_shift_toggle");
    EXPECT_EQ(added.toProperty(), prop("evdev\0pc105\0us,tr,tessaran\0,f,turkishQ\0grp:alt_shift_toggle\0"));
    EXPECT_EQ(added.withoutGroup(2), names);
    EXPECT_EQ(names.withGroup("not an id"), names);

    const XkbRulesNames removed = added.withoutGroup(0);
    EXPECT_EQ(removed.layouts, (QStringList{"tr", "tessaran"}));
    EXPECT_EQ(removed.variants, (QStringList{"f", "turkishQ"}));
}

TEST(XkbRegistryTest, NamesLayoutsAndVariantsFromTheRulesRegistry)
{
    const QByteArray xml = R"(<?xml version="1.0"?>
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem><name>tr</name><shortDescription>tr</shortDescription><description>Turkish</description></configItem>
      <variantList>
        <variant><configItem><name>f</name><description>Turkish (F)</description></configItem></variant>
        <variant><configItem><name>alt</name><shortDescription>trA</shortDescription><description>Turkish (Alt-Q)</description></configItem></variant>
      </variantList>
    </layout>
    <layout>
      <configItem><name>tessaran</name><description>Tessaran</description></configItem>
      <variantList>
        <variant><configItem><name>turkishQ</name><description>Türkçe Q (Windows) — Tessaran</description></configItem></variant>
      </variantList>
    </layout>
    <layout><configItem><description>nameless</description></configItem></layout>
  </layoutList>
</xkbConfigRegistry>)";
    const auto table = XkbRegistry::parse(xml);
    EXPECT_EQ(table.size(), 5);
    EXPECT_EQ(table.value("tr").description, "Turkish");
    EXPECT_EQ(table.value("tr(f)").description, "Turkish (F)");
    EXPECT_EQ(table.value("tr(f)").shortDescription, "tr"); // the layout's
    EXPECT_EQ(table.value("tr(alt)").shortDescription, "trA");
    EXPECT_EQ(table.value("tessaran(turkishQ)").description,
              QString::fromUtf8("Türkçe Q (Windows) — Tessaran"));
    // Cut short: what came before the fault is kept.
    EXPECT_EQ(XkbRegistry::parse(xml.left(xml.indexOf("<variant><configItem><name>alt"))).size(), 2);

    const struct
    {
        const char *id;
        const char *shortDescription;
        const char *label;
    } labels[] = {
        {"tr", "tr", "TR"},
        {"tr(f)", "", "F"},
        {"tessaran(turkishQ)", "", "TUR"},
        {"tessaran(turkishQ)", "trq", "TRQ"},
        {"us", "", "US"},
        {"bad id(", "", ""},
    };
    for (const auto &l : labels)
        EXPECT_EQ(XkbRegistry::shortLabel(l.id, l.shortDescription), l.label) << l.id;
}

// The layout list is read alone when it stands whole as the only place layouts are named; any
// registry where that would read differently gives what reading it from the top gives.
TEST(XkbRegistryTest, TheLayoutListReadAloneGivesWhatTheWholeRegistryGives)
{
    const QByteArray models = R"(<modelList><model><configItem><name>pc105</name>
        <description>Generic 105-key PC &lt;layoutList&gt;</description></configItem></model></modelList>)";
    const QByteArray layouts = R"(<layoutList>
    <layout><configItem><name>tr</name><shortDescription>tr</shortDescription><description>Turkish</description></configItem>
      <variantList><variant><configItem><name>f</name><description>Turkish (F)</description></configItem></variant></variantList>
    </layout>
    <layout><configItem><name>us</name><description>English (US)</description></configItem></layout>
  </layoutList>)";
    const QByteArray options =
        R"(<optionList><group allowMultipleSelection="true"><configItem><name>grp</name>
        <description>Switching to another layout</description></configItem></group></optionList>)";
    const auto registry = [&](const QByteArray &prolog, const QByteArray &before,
                              const QByteArray &after) -> QByteArray {
        return prolog + "<xkbConfigRegistry version=\"1.1\">" + models + before + layouts + options + after +
               "</xkbConfigRegistry>";
    };
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    using Names = QMap<QString, QString>;
    const Names plain{{"tr", "Turkish"}, {"tr(f)", "Turkish (F)"}, {"us", "English (US)"}};
    const auto with = [](Names names, const QString &id, const QString &description) {
        names.insert(id, description);
        return names;
    };
    const QByteArray whole = registry(utf8, {}, {});
    const struct
    {
        const char *what;
        QByteArray xml;
        Names names;
    } cases[] = {
        {"a registry as the system's", whole, plain},
        {"no declaration at all", registry({}, {}, {}), plain},
        {"a comment that names the list first", registry(utf8, "<!-- <layoutList> moved -->", {}), plain},
        {"a second list after the options",
         registry(utf8, {},
                  "<layoutList><layout><configItem><name>de</name><description>German</description>"
                  "</configItem></layout></layoutList>"),
         with(plain, "de", "German")},
        {"a layout outside any list",
         registry(
             utf8, {},
             "<layout><configItem><name>fr</name><description>French</description></configItem></layout>"),
         with(plain, "fr", "French")},
        {"another encoding declared",
         QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") +
             QByteArray(whole).mid(utf8.size()).replace("English (US)", "Ingl\xe9s"),
         with(plain, "us", QString::fromUtf8("Inglés"))},
        {"the options cut short", whole.left(whole.indexOf("<description>Switching")), plain},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QHash<QString, XkbLayoutInfo> table = XkbRegistry::parse(c.xml);
        Names names;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            names.insert(it.key(), it.value().description);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(table.value("tr(f)").shortDescription, "tr");
    }
}

// A registry asked for its names many times is read again only when the file changed.
TEST(XkbRegistryTest, AFileIsReadAgainOnlyWhenItChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evdev.xml"));
    const auto write = [&path](const QByteArray &name) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<xkbConfigRegistry><layoutList><layout><configItem><name>" + name +
                   "</name><description>D</description></configItem></layout></layoutList></xkbConfigRegistry>");
    };
    XkbRegistryFile registry(path);
    EXPECT_TRUE(registry.table().isEmpty()); // not there yet
    EXPECT_EQ(registry.reads(), 0);
    write("benim");
    EXPECT_TRUE(registry.table().contains(QStringLiteral("benim")));
    EXPECT_TRUE(registry.table().contains(QStringLiteral("benim")));
    EXPECT_EQ(registry.reads(), 1);
    write("seninki");
    EXPECT_TRUE(registry.table().contains(QStringLiteral("seninki")));
    EXPECT_EQ(registry.reads(), 2);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(registry.table().isEmpty());
}

} // namespace
