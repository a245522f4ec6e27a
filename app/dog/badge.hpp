#pragma once

#include <string_view>

#include "core/common/enum_names.hpp"

namespace yipp {

// The small signs a "Classic" dog wears in its upper corner.
enum class Badge { sleepMarks, questionMark, doubleExclamation, speaker, rainCloud, heart };

// Each badge's glyph, by its file name under the glyph resources (":/glyphs/<name>.svg").
inline constexpr auto badgeGlyphs =
    enumNames<Badge>({{Badge::sleepMarks, "zzz"},
                      {Badge::questionMark, "questionmark"},
                      {Badge::doubleExclamation, "exclamationmark.2"},
                      {Badge::speaker, "speaker.wave.3.fill"},
                      {Badge::rainCloud, "cloud.rain.fill"},
                      {Badge::heart, "heart.fill"}});

constexpr std::string_view glyphName(Badge badge) {
    return badgeGlyphs.toString(badge);
}

}  // namespace yipp
