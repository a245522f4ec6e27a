#pragma once

#include <cstddef>
#include <cstdint>

namespace yipp {

// The sampler keeps each listed process's files open between ticks, which needs a higher limit
// on open files than the usual soft 1,024.
namespace open_file_limit {

// Files kept open at most, however high the limit: past it, files are opened for each read.
constexpr std::size_t keptFileCeiling = 8000;
// Descriptors left for everything else the program opens (sockets, fonts, settings, pipes).
constexpr uint64_t headroom = 512;

// Raises this process's soft limit on open files to its hard limit; the soft limit in force
// afterwards (0 where it cannot be read). Called once at start, before the sampler's first tick.
uint64_t raiseSoftToHard();

// How many files the sampler may keep open under a soft limit of `softLimit`: 0 (every file is
// opened for each read) where the limit leaves no room beyond the headroom.
constexpr std::size_t keptFileBound(uint64_t softLimit) {
    if (softLimit <= headroom) return 0;
    const uint64_t room = softLimit - headroom;
    return room < keptFileCeiling ? static_cast<std::size_t>(room) : keptFileCeiling;
}

}  // namespace open_file_limit

}  // namespace yipp
