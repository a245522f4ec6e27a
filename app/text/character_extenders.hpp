#pragma once

#include <array>

namespace yipp {

struct CodePointRange {
    char32_t first;
    char32_t last;  // inclusive
};

// The code points that continue the character before them, in ascending, disjoint ranges.
extern const std::array<CodePointRange, 308> characterExtenders;

}  // namespace yipp
