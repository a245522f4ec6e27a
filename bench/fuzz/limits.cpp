// Fuzzes the Limits decoder with arbitrary JSON.
#include "core/judgement/limits.hpp"

#include <cmath>

#include "bench/fuzz/fuzz_support.hpp"

namespace {

// JSON has no infinity: a number too large for a double reads as one but cannot be written.
bool isFinite(const yipp::Limits& limits) {
    return std::isfinite(limits.cpu.threshold) && std::isfinite(limits.cpu.window) &&
           std::isfinite(limits.memory.threshold) && std::isfinite(limits.memory.window) &&
           std::isfinite(limits.cpuStrainBusy) && std::isfinite(limits.cpuShare) &&
           std::isfinite(limits.runawayWindow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto limits = yipp::fuzz::decode<yipp::Limits>(data, size)) {
        if (isFinite(*limits)) yipp::fuzz::expectRoundTrip(*limits);
    }
    return 0;
}
