// Feeds fuzzed text to the /proc/<pid>/stat and /proc/stat readers that guard signalling.

#include <cstdint>
#include <string_view>

#include "core/settings/process_start_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ticks = yipp::parseStartTicks(text);
    const auto boot = yipp::parseBootTime(text);
    if (ticks && boot) (void)yipp::startMicros(*boot, *ticks, 100);
    return 0;
}
