#include "platform/Autostart.h"

#include <gtest/gtest.h>

TEST(AutostartTest, WithKeyChangesOnlyTheEntryGroup)
{
    const struct
    {
        const char *name;
        QByteArray text;
        std::optional<QByteArray> value;
        QByteArray expected;
    } cases[] = {
        {"added after the last key, before comments and other groups",
         "[Desktop Entry]\nName=A\n# yorum\n\n[X-Other]\nHidden=false\n", QByteArray("true"),
         "[Desktop Entry]\nName=A\nHidden=true\n# yorum\n\n[X-Other]\nHidden=false\n"},
        {"every line of the key replaced by one", "[Desktop Entry]\nHidden = false\nName=A\nHidden=0\n",
         QByteArray("true"), "[Desktop Entry]\nHidden=true\nName=A\n"},
        {"removed, other groups untouched", "[Desktop Entry]\nHidden=true\nName=A\n[X-Other]\nHidden=true\n",
         std::nullopt, "[Desktop Entry]\nName=A\n[X-Other]\nHidden=true\n"},
        {"a key whose name only starts alike stays", "[Desktop Entry]\nHiddenness=1\n", std::nullopt,
         "[Desktop Entry]\nHiddenness=1\n"},
        {"no final line break", "[Desktop Entry]\nName=A", QByteArray("true"), "[Desktop Entry]\nName=A\nHidden=true\n"},
        {"no entry group: nothing to set", "[Other]\nName=A\n", QByteArray("true"), "[Other]\nName=A\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Autostart::withKey(c.text, "Hidden", c.value), c.expected) << c.name;
}
