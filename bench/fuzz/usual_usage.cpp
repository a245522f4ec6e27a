// Fuzzes the usual.json decoder: the strict decoder and the loader's never-failing boundary.
#include <cmath>
#include <string_view>

#include "bench/fuzz/fuzz_support.hpp"
#include "core/judgement/usual_usage_store.hpp"

namespace {

// An infinite or NaN field makes the sum non-finite, so one test covers all four. Huge finite
// values that overflow together are skipped too.
bool isFinite(const yipp::UsualUsage& usual) {
    for (const auto& [slot, stat] : usual.stats()) {
        if (!std::isfinite(stat.mean + stat.variance + stat.observed +
                           stat.lastSeen.secondsSinceReference)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const yipp::UsualUsage loaded = yipp::UsualUsageStore::decode(text);
    const auto usual = yipp::fuzz::decode<yipp::UsualUsage>(data, size);
    if (!usual) {
        // Input that the strict decoder refuses must load as empty usage, not as a partly read
        // one.
        if (!loaded.stats().empty()) std::abort();
        return 0;
    }
    if (!(*usual == loaded)) std::abort();
    // JSON can't write infinity, so such values would not survive encoding and are left out of the
    // round trip.
    if (isFinite(*usual)) {
        if (!(yipp::UsualUsageStore::decode(yipp::UsualUsageStore::encode(*usual)) == *usual)) {
            std::abort();
        }
    }
    return 0;
}
