/*
 * Keeps each process's last cumulative CPU time and divides its growth by the time between calls,
 * so 500,000,000 ns used over 2 s reads as 25 percent.
 */
#include "core/sampling/cpu_calculator.hpp"

namespace yipp {

std::vector<ProcessSample> CPUCalculator::samples(const std::vector<RawProcess>& records,
                                                  double now) {
    std::vector<ProcessSample> result;
    samplesInto(records, now, result);
    return result;
}

void CPUCalculator::samplesInto(const std::vector<RawProcess>& records, double now,
                                std::vector<ProcessSample>& samples) {
    const double elapsed = lastTime ? now - *lastTime : 0.0;
    ++tick_;
    samples.resize(records.size());
    for (std::size_t at = 0; at < records.size(); ++at) {
        const RawProcess& record = records[at];
        const auto [last, isNew] = lastCPU.try_emplace(record.identity);
        double percent = 0;
        // Entries not seen in a tick are erased below, so the tick test matters for an identity
        // listed twice in one call: its second record finds the current tick and gets 0. The last
        // condition keeps the unsigned subtraction from wrapping.
        if (!isNew && elapsed > 0 && last->second.tick + 1 == tick_ &&
            record.cpuTimeNanos >= last->second.nanos) {
            const auto used = static_cast<double>(record.cpuTimeNanos - last->second.nanos);
            percent = used / (elapsed * 1'000'000'000.0) * 100.0;
        }
        last->second = Last{record.cpuTimeNanos, tick_};
        samples[at].process = record;
        samples[at].cpuPercent = percent;
    }
    std::erase_if(lastCPU, [&](const auto& entry) { return entry.second.tick != tick_; });
    lastTime = now;
}

void CPUCalculator::reset() {
    lastCPU.clear();
    lastTime.reset();
}

}  // namespace yipp
