#pragma once

#include <cstddef>
#include <string_view>

namespace yipp {

// User-perceived characters of UTF-8 text: a base character with the combining marks of any
// script, vowel signs, variation selectors, emoji modifiers and zero-width-joined parts that
// follow it counts once, and so does a pair of regional indicators (a flag). Invalid bytes
// count one each.
std::size_t characterCount(std::string_view utf8);

}  // namespace yipp
