/*
 * Checks the notice PauseTexts::leftoverNotice builds from two lists of names, those resumed and
 * those stuck. Each list that isn't empty adds its own part, resumed first, and two empty lists
 * give an empty string.
 */
#include "app/text/pause_texts.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

using Names = std::vector<std::string>;

TEST(PauseTexts, TheLeftoverNoticeSaysWhatRunsAgainAndWhatIsStillPaused) {
    struct Case {
        Names resumed;
        Names stuck;
        std::string notice;
    };
    // Three names are written out in full, but five become the first two and a count: 5 - 2 = 3
    // others. The stuck part also switches between "it's" and "they're", and between "its row" and
    // "their rows".
    const std::vector<Case> cases = {
        {{}, {}, ""},
        {{"Firefox"}, {}, "Resumed Firefox, paused before the dog last stopped."},
        {{"Firefox", "Builder"},
         {},
         "Resumed Firefox and Builder, paused before the dog last stopped."},
        {{"Firefox", "Builder", "Gimp"},
         {},
         "Resumed Firefox, Builder and Gimp, paused before the dog last stopped."},
        {{"a", "b", "c", "d", "e"},
         {},
         "Resumed a, b and 3 others, paused before the dog last stopped."},
        {{}, {"Firefox"}, "Couldn't resume Firefox; it's still paused. Resume it from its row."},
        {{},
         {"Firefox", "Builder"},
         "Couldn't resume Firefox and Builder; they're still paused. Resume them from their rows."},
        {{"Builder"},
         {"Firefox"},
         "Resumed Builder, paused before the dog last stopped. Couldn't resume Firefox; it's still "
         "paused. Resume it from its row."},
    };
    for (const Case& c : cases) EXPECT_EQ(PauseTexts::leftoverNotice(c.resumed, c.stuck), c.notice);
}

}  // namespace
}  // namespace yipp
