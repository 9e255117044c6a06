// Tests of the names given to kept copies of damaged saves and their order.
#include "platform/io/KeptCopies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keptcopies_test {

using platform::kept::CopiesOldestFirst;
using platform::kept::NextName;

TEST(KeptCopies, AFreeStampNeedsNoCounter) {
    EXPECT_EQ(NextName("PlayerData.txt.corrupt", "20261224-015800", {"PlayerData.txt", "other-20261224-015800"}),
              "PlayerData.txt.corrupt-20261224-015800");
}

TEST(KeptCopies, ATakenStampGetsOneMoreThanTheHighestCounter) {
    const std::vector<std::string> names{"P.corrupt-20261224-015800", "P.corrupt-20261224-015800-3",
                                         "P.corrupt-20261224-015759-9"};
    EXPECT_EQ(NextName("P.corrupt", "20261224-015800", names), "P.corrupt-20261224-015800-4");
}

TEST(KeptCopies, OrderIsByStampThenCounterAsANumber) {
    const std::vector<std::string> names{"P.corrupt-20261224-015800-10", "P.corrupt-20261224-015800-2",
                                         "P.corrupt-20261224-015800",    "P.corrupt-20251224-235959-5",
                                         "P.corrupt-20261224-015800-journal", "P.corrupt", "Q.corrupt-20261224-015800"};
    EXPECT_EQ(CopiesOldestFirst("P.corrupt", names),
              (std::vector<std::string>{"P.corrupt-20251224-235959-5", "P.corrupt-20261224-015800",
                                        "P.corrupt-20261224-015800-2", "P.corrupt-20261224-015800-10"}));
}

TEST(KeptCopies, StampIsDateDashTime) {
    const std::string stamp = platform::kept::Stamp();
    ASSERT_EQ(stamp.size(), 15u);
    EXPECT_EQ(stamp[8], '-');
    EXPECT_EQ(CopiesOldestFirst("x", {"x-" + stamp}).size(), 1u);
}

}  // namespace keptcopies_test
