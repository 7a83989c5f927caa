// Counts in messages: thousands separated by commas, the sign kept, the
// largest and smallest counts whole.
#include "base/numbertext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(NumberText, ThousandsAreSeparatedByCommas) {
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1000000, "1,000,000"},
        {-1, "-1"},
        {-1234, "-1,234"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatCount(c.count), c.text) << c.count;
}
