/*
 * Checks the small usage chart in two layers. Most tests call the static geometry function, which
 * turns values and an optional limit into points and a limit height on a given canvas, so the
 * scaling is verified as plain numbers without painting. The rest work on a real widget: one grabs
 * it to run its painting on awkward input, the other asks Qt's accessibility layer whether screen
 * readers skip it.
 */
#include "app/popover/sparkline.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <cmath>
#include <limits>

namespace yipp {
namespace {

// Heights count downwards as in all Qt painting: y 18 is the bottom edge, where a value of 0 lies,
// and y 0 the top.
const QSizeF canvas(60, 18);

TEST(Sparkline, ScalesToFifteenPercentOverTheHigherOfTheLimitAndThePeak) {
    // Peak 100 without a limit: the top is 115, so 100 sits at 18 − 18 × 100 / 115.
    const Sparkline::Geometry plain = Sparkline::geometry({0, 50, 100}, std::nullopt, canvas);
    // Three values span the full width, so the points stand at x 0, 30 and 60.
    ASSERT_EQ(plain.line.size(), 3);
    EXPECT_FALSE(plain.limitY);
    EXPECT_DOUBLE_EQ(plain.line[0].y(), 18);
    EXPECT_DOUBLE_EQ(plain.line[2].y(), 18 - 18 * 100 / 115.0);
    EXPECT_DOUBLE_EQ(plain.line[1].x(), 30);
    EXPECT_DOUBLE_EQ(plain.line[2].x(), 60);

    // A limit above the peak sets the scale; the limit line crosses at its own height.
    const Sparkline::Geometry underLimit = Sparkline::geometry({10, 20}, 200, canvas);
    // An assertion, since the next line dereferences the optional.
    ASSERT_TRUE(underLimit.limitY);
    EXPECT_DOUBLE_EQ(*underLimit.limitY, 18 - 18 * 200 / 230.0);
    EXPECT_DOUBLE_EQ(underLimit.line[1].y(), 18 - 18 * 20 / 230.0);

    // A peak above the limit sets it instead.
    const Sparkline::Geometry overLimit = Sparkline::geometry({300, 100}, 100, canvas);
    EXPECT_DOUBLE_EQ(*overLimit.limitY, 18 - 18 * 100 / 345.0);
    // The peak is 300 of 345, which is 1 / 1.15, so whatever sets the scale lies at the same
    // height, about 2.35 from the top.
    EXPECT_DOUBLE_EQ(overLimit.line[0].y(), 18 - 18 / 1.15);
}

TEST(Sparkline, DrawsNothingForZerosAndOnlyTheLimitForOneValue) {
    // With neither a peak nor a limit above zero the scale would have no height to divide by, so
    // the geometry comes back empty.
    EXPECT_TRUE(Sparkline::geometry({0, 0, 0}, std::nullopt, canvas).isEmpty());
    EXPECT_TRUE(Sparkline::geometry({}, std::nullopt, canvas).isEmpty());
    EXPECT_TRUE(Sparkline::geometry({0, 0}, 0, canvas).isEmpty()) << "a zero limit gives no scale";

    // One value makes no line, but the limit of 50 still gives a scale, with its top at 57.5.
    const Sparkline::Geometry single = Sparkline::geometry({40}, 50, canvas);
    EXPECT_TRUE(single.limitY);
    EXPECT_TRUE(single.line.isEmpty());

    const Sparkline::Geometry zerosUnderALimit = Sparkline::geometry({0, 0}, 50, canvas);
    EXPECT_TRUE(zerosUnderALimit.limitY);
    EXPECT_DOUBLE_EQ(zerosUnderALimit.line[0].y(), 18) << "flat along the bottom";
}

TEST(Sparkline, ALimitThatIsNoNumberCountsAsNone) {
    const double infinite = std::numeric_limits<double>::infinity();
    // Taken as a scale, infinity would press every value flat onto the bottom. Ignored, it leaves
    // the peak of 20 to set the top at 23.
    const Sparkline::Geometry unlimited = Sparkline::geometry({10, 20}, infinite, canvas);
    EXPECT_FALSE(unlimited.limitY);
    EXPECT_DOUBLE_EQ(unlimited.line[1].y(), 18 - 18 / 1.15);
    EXPECT_FALSE(Sparkline::geometry({10, 20}, std::nan(""), canvas).limitY);
}

TEST(Sparkline, PaintsWithoutTroubleWhateverItIsGiven) {
    Sparkline sparkline;
    // In turn: no values, only zeros, a line with a limit, and a single value. Grabbing runs the
    // paint code without a screen.
    for (const auto& [values, limit] :
         std::vector<std::pair<std::vector<double>, std::optional<double>>>{
             {{}, std::nullopt}, {{0, 0}, std::nullopt}, {{1, 5, 3}, 4.0}, {{7}, 2.0}}) {
        sparkline.setValues(values, limit, Qt::red);
        EXPECT_FALSE(sparkline.grab().isNull());
    }
    EXPECT_EQ(sparkline.size(), Sparkline::canvasSize);
}

TEST(Sparkline, IsHiddenFromScreenReadersWhileOtherWidgetsAreNot) {
    Sparkline sparkline;
    sparkline.show();  // a hidden widget counts as invisible anyway
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&sparkline);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);

    // The counterpart: a plain widget shown the same way is not marked invisible, so the mark
    // above comes from the sparkline and not from the test's surroundings.
    QWidget plain;
    plain.show();
    QAccessibleInterface* plainAccessible = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(plainAccessible, nullptr);
    EXPECT_FALSE(plainAccessible->state().invisible);
}

}  // namespace
}  // namespace yipp
