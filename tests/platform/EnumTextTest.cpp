#include "platform/EnumText.h"

#include <gtest/gtest.h>

namespace {

enum class Fruit
{
    apple,
    fig,
    quince, // deliberately without a text
};

constexpr auto kFruitTexts = std::to_array<EnumText<Fruit>>({
    {Fruit::fig, u"İncir"},
    {Fruit::apple, u"elma"},
});

TEST(EnumTextTest, TextsBothWaysInTheTablesOrder)
{
    EXPECT_EQ(EnumTexts::toText(kFruitTexts, Fruit::fig), QStringLiteral("İncir"));
    EXPECT_EQ(EnumTexts::fromText(kFruitTexts, QStringLiteral("İncir")), Fruit::fig);
    EXPECT_EQ(EnumTexts::fromText(kFruitTexts, QStringLiteral("elma")), Fruit::apple);
    EXPECT_EQ(EnumTexts::values(kFruitTexts), (QList<Fruit>{Fruit::fig, Fruit::apple}));

    // Exact texts only, and nothing for a value the table leaves out.
    EXPECT_EQ(EnumTexts::fromText(kFruitTexts, QStringLiteral("Elma")), std::nullopt);
    EXPECT_EQ(EnumTexts::fromText(kFruitTexts, QStringLiteral("incir")), std::nullopt);
    EXPECT_EQ(EnumTexts::fromText(kFruitTexts, QString()), std::nullopt);
    EXPECT_EQ(EnumTexts::toText(kFruitTexts, Fruit::quince), QString());
}

} // namespace
