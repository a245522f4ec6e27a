// What a row says about how long its app has been over.
#include "app/popover/popover_texts.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(PopoverTextsOver, SaysHowLongOnlyWhileOver) {
    struct Case {
        bool isOver;
        double overTime;
        std::string expected;
    };
    // 130 s split into 2 minutes and 10 seconds. An overTime of 0.4 has no whole second to show,
    // so it reads like 0: "over its limit", not "over for 0s". With isOver false the text stays
    // empty even at 29 s.
    const Case cases[] = {
        {true, 130, "over for 2m 10s"},
        {true, 5, "over for 5s"},
        {true, 1, "over for 1s"},
        {true, 0.4, "over its limit"},
        {true, 0, "over its limit"},
        {false, 0, ""},
        {false, 29, ""},
    };
    for (const Case& c : cases) {
        Breach breach;
        breach.isOver = c.isOver;
        breach.overTime = c.overTime;
        EXPECT_EQ(PopoverTexts::overText(breach), c.expected)
            << "over " << c.isOver << " for " << c.overTime;
    }
}

}  // namespace
}  // namespace yipp
