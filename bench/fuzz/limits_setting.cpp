// Fuzzes the LimitsSetting decoder with arbitrary JSON.
#include "core/judgement/limits_setting.hpp"

#include <cmath>

#include "bench/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto setting = yipp::fuzz::decode<yipp::LimitsSetting>(data, size);
    if (!setting) return 0;
    const yipp::Limits limits = setting->limits();
    // A number too large for a double reads as infinity, which JSON cannot write back.
    if (std::isfinite(limits.cpu.threshold + limits.cpu.window + limits.memory.threshold +
                      limits.memory.window + limits.cpuStrainBusy + limits.cpuShare +
                      limits.runawayWindow)) {
        yipp::fuzz::expectRoundTrip(*setting);
    }
    return 0;
}
