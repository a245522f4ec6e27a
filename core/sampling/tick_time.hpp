#pragma once

#include <cstdint>

namespace yipp::TickTime {

// ticks × numer ÷ denom, formed at 128-bit width and truncated to 64 bits.
constexpr uint64_t nanoseconds(uint64_t ticks, uint32_t numer, uint32_t denom) {
    if (denom == 0) return 0;
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(ticks) * numer;
    return static_cast<uint64_t>(product / denom);
}

}  // namespace yipp::TickTime
