#include "app/AppVersion.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

class AppVersionTest : public TempHomeTest
{
};

TEST_F(AppVersionTest, BundleVersionThenFileThenQuestionMark)
{
    const QString exe = scratch() + QStringLiteral("/bin/Tessaran");
    EXPECT_EQ(AppVersion::compute(std::nullopt, exe), QStringLiteral("?"));
    writeFile(scratch() + QStringLiteral("/bin/VERSION"), " 1.4.2\n");
    EXPECT_EQ(AppVersion::compute(std::nullopt, exe), QStringLiteral("1.4.2"));
    EXPECT_EQ(AppVersion::compute(QStringLiteral("2.0"), exe), QStringLiteral("2.0"));
    writeFile(scratch() + QStringLiteral("/bin/VERSION"), " \n\t");
    EXPECT_EQ(AppVersion::compute(std::nullopt, exe), QStringLiteral("?"));
}

} // namespace
