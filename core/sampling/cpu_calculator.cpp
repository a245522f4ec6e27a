/*
 * Compares each process's cumulative CPU time with the reading kept from the previous call.
 * Readings are matched by identity rather than by bare pid, and each call replaces them all, so
 * processes that are gone drop out.
 */
#include "core/sampling/cpu_calculator.hpp"

namespace yipp {

std::vector<ProcessSample> CPUCalculator::samples(const std::vector<RawProcess>& records,
                                                  double now) {
    // Zero on the first call or after a reset, which leaves every percentage at 0.
    const double elapsed = lastTime ? now - *lastTime : 0.0;
    std::unordered_map<ProcessIdentity, uint64_t> readings;
    readings.reserve(records.size());

    std::vector<ProcessSample> result;
    result.reserve(records.size());
    for (const RawProcess& record : records) {
        readings[record.identity] = record.cpuTimeNanos;
        double percent = 0;
        if (elapsed > 0) {
            const auto previous = lastCPU.find(record.identity);
            // A new process, or a counter that went backwards, shows 0; the unsigned subtraction
            // below would otherwise wrap around.
            if (previous != lastCPU.end() && record.cpuTimeNanos >= previous->second) {
                const auto used = static_cast<double>(record.cpuTimeNanos - previous->second);
                // 500,000,000 ns used in 2 s gives 25; several busy threads can exceed 100.
                percent = used / (elapsed * 1'000'000'000.0) * 100.0;
            }
        }
        result.push_back(ProcessSample{record, percent});
    }
    lastCPU = std::move(readings);
    lastTime = now;
    return result;
}

void CPUCalculator::reset() {
    lastCPU.clear();
    lastTime.reset();
}

}  // namespace yipp
