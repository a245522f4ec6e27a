// Feeds fuzzed text to every /proc parser: each may give nothing, but never crash or throw.

#include "core/platform/linux/proc_parsers.hpp"

#include <cstdint>
#include <string_view>

#include "core/platform/linux/machine_rules.hpp"
#include "core/platform/linux/utf8_repair.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yipp;
    // The input has no terminating zero, so the parsers get it as a view with its length.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto stat = procfs::parsePidStat(text)) (void)repairUtf8(stat->comm);
    (void)procfs::parsePidStatm(text);
    (void)procfs::parsePidStatus(text);
    (void)procfs::parseHostTicks(text);
    // The input's length serves as a varying second argument, since the text itself yields only
    // the boot time.
    if (const auto boot = procfs::parseBootTime(text)) (void)procfs::startMicros(*boot, size, 100);
    (void)linux_rules::memoryPressure(procfs::parsePressure(text), procfs::parseMeminfo(text));
    (void)linux_rules::isLowPowerProfile(text);
    (void)repairUtf8(text);
    // The results are dropped: a crash, an escaping exception or a sanitizer report is what counts
    // as a failure.
    return 0;
}
