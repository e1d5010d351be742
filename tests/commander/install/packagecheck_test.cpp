// The install's package checks without a kit.

#include "commander/install/packagecheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The variant counts from 0 for the letter A, so 1 gives B.
TEST(PackageCheck, BoardPattern)
{
    EXPECT_EQ(packagecheck::boardPattern(3921, 0), "3921A");
    EXPECT_EQ(packagecheck::boardPattern(5121, 1), "5121B");
}

// \COMMON does not count towards the limit because it is not part of the destination: 1 + 200 + 1
// + 310 = 512, although the path in the package is longer.
TEST(PackageCheck, DestinationFitsTheKitPathLength)
{
    // "\" + folder + "\" + name: 512 bytes fit, 513 do not.
    const std::string path = "\\COMMON\\" + std::string(200, 'f');
    std::string destination;
    ASSERT_TRUE(packagecheck::installDestination(path.c_str(), std::string(310, 'n').c_str(), &destination));
    EXPECT_EQ(destination, "\\" + std::string(200, 'f') + "\\" + std::string(310, 'n'));
    EXPECT_EQ(destination.size(), 512u);
    EXPECT_FALSE(packagecheck::installDestination(path.c_str(), std::string(311, 'n').c_str(), &destination));
}

// The last backslash is cut off together with the name.
TEST(PackageCheck, DestinationFolder)
{
    EXPECT_EQ(packagecheck::destinationFolder("\\appl\\sub\\y.bin"), "\\appl\\sub");
    EXPECT_EQ(packagecheck::destinationFolder("\\appl\\x.bin"), "\\appl");
}

} // namespace
