/*
 * Checks that the library's headers give version number 1.
 */
#include "DovraVersion.h"
#include <gtest/gtest.h>
TEST(Dovrabase, Version) { EXPECT_EQ(Dovra::LibraryVersion, 1); }
