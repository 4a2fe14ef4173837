#include "platform/FileSystem.h"

#include <gtest/gtest.h>

TEST(Smoke, HomeIsNotReal)
{
    EXPECT_NE(FileSystem::homeFolder(), FileSystem::passwordHomeFolder());
}
