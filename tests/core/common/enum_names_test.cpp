/*
 * Checks a table that maps enum values to texts and back, including what a lookup gives when the
 * table has no such entry.
 */
#include "core/common/enum_names.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// The last value has no entry in the table below, which lets a test look up a value without a
// text.
enum class Colour { red, green, blue, unnamed };

constexpr auto colourNames =
    enumNames<Colour>({{Colour::red, "red"}, {Colour::green, "green"}, {Colour::blue, "blue"}});

TEST(EnumNames, EveryValueGoesToItsTextAndBack) {
    for (const auto& entry : colourNames.entries) {
        EXPECT_EQ(colourNames.toString(entry.value), entry.text);
        EXPECT_EQ(colourNames.fromString(entry.text), entry.value);
    }
}

TEST(EnumNames, UnknownTextsFindNothingAndUnknownValuesReadAsTheFirst) {
    // Matching is exact, so a different case or a trailing space is enough to miss.
    for (const char* text : {"", "Red", "red ", "purple"})
        EXPECT_EQ(colourNames.fromString(text), std::nullopt) << text;
    EXPECT_EQ(colourNames.toString(Colour::unnamed), "red");
}

// Tables are built at compile time, so constexpr callers (the mood's name) can use them.
static_assert(colourNames.toString(Colour::blue) == "blue");
static_assert(colourNames.fromString("green") == Colour::green);

}  // namespace
}  // namespace yipp
