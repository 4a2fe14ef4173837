#include "shared/AppDisplayName.h"

#include <gtest/gtest.h>

TEST(AppDisplayName, OnlyATrailingAppExtensionGoes)
{
    const struct
    {
        const char *bundleName;
        const char *shown;
    } cases[] = {
        {"Safari.app", "Safari"},
        {"My.apps Tool.app", "My.apps Tool"},
        {"My.app Tool.app", "My.app Tool"}, // ".app" inside the name stays
        {"Foo.app.app", "Foo.app"},
        {"Foo.APP", "Foo.APP"}, // the extension is matched as written
        {"Terminal", "Terminal"},  // Finder already hides the extension
        {".app", ".app"},          // never an empty name
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bundleName);
        EXPECT_EQ(AppDisplayName::fromBundleName(QString::fromUtf8(c.bundleName)), QString::fromUtf8(c.shown));
    }
}
