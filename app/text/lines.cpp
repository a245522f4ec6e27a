/*
 * Picks the dog's lines by number and fills in their placeholders, and chooses the comments about
 * the whole machine. A table, perhaps extended by barkPool, goes to pick with a seed, and fill
 * then puts the app, value and duration into the chosen text. Nothing is random or remembered, so
 * the same input gives the same line.
 */
#include "app/text/lines.hpp"

#include <cmath>
#include <limits>

#include "app/text/character_count.hpp"

namespace yipp {

namespace {

constexpr std::string_view unknownApp = "Something";

void replaceAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
    std::size_t position = 0;
    // The search resumes after the inserted text; an app whose name contains "{app}" would
    // otherwise be replaced in itself without end.
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), replacement);
        position += replacement.size();
    }
}

// |seed| without overflow at the most negative value.
uint64_t magnitude(int64_t seed) {
    // Negating as unsigned is well defined for every seed: -5 gives 5, and the lowest value gives
    // 2^63.
    return seed < 0 ? uint64_t{0} - static_cast<uint64_t>(seed) : static_cast<uint64_t>(seed);
}

}  // namespace

std::vector<std::string_view> Lines::barkPool(Table barkTable,
                                              std::span<const std::string> extraBarkLines) {
    std::vector<std::string_view> pool(barkTable.begin(), barkTable.end());
    // Extra lines go last, so the table's lines keep their positions, but the larger size changes
    // the modulo: with seven lines seed 8 picks position 1, with two more it picks position 8.
    pool.insert(pool.end(), extraBarkLines.begin(), extraBarkLines.end());
    return pool;
}

std::string_view Lines::pick(Table pool, int64_t seed) {
    // Also keeps the modulo below from dividing by zero.
    if (pool.empty()) return {};
    return pool[magnitude(seed) % pool.size()];
}

int64_t Lines::hourSeed(Date now) {
    const double hours = std::trunc(now.secondsSinceReference / 3600.0);
    // The conversion rounds up to 2^63, which does not fit, so the check needs `>=` to keep the
    // cast valid.
    constexpr double limit = static_cast<double>(std::numeric_limits<int64_t>::max());
    if (!std::isfinite(hours) || std::fabs(hours) >= limit) return 0;
    return static_cast<int64_t>(hours);
}

std::string Lines::fill(std::string_view line, std::optional<std::string_view> app,
                        std::optional<std::string_view> value,
                        std::optional<std::string_view> duration) {
    std::string text(line);
    replaceAll(text, "{app}", app.value_or(unknownApp));
    replaceAll(text, "{value}", value.value_or(std::string_view()));
    replaceAll(text, "{duration}", duration.value_or(std::string_view()));
    return text;
}

Lines::Table Lines::growlTable(Resource resource) {
    switch (resource) {
        case Resource::cpu:
            return cpuGrowl;
        case Resource::memory:
            return memoryGrowl;
        case Resource::disk:
            return diskGrowl;
    }
    return cpuGrowl;
}

Lines::Table Lines::barkTable(Resource resource) {
    switch (resource) {
        case Resource::cpu:
            return cpuBark;
        case Resource::memory:
            return memoryBark;
        case Resource::disk:
            return diskBark;
    }
    return cpuBark;
}

std::optional<std::string> Lines::strainLine(const Strain& strain, const MachineState& machine) {
    if (strain.memory) return std::string(shortOnMemory);
    // Past this line the CPU is strained, and heat, battery and low-power mode only refine that;
    // disk strain is mentioned only when it stands alone.
    if (!strain.cpu) return strain.disk ? std::optional<std::string>(waitingOnDisk) : std::nullopt;
    if (machine.thermal >= ThermalLevel::serious) return std::string(runningHot);
    if (machine.onBattery) return std::string(workingHardOnBattery);
    if (machine.lowPowerMode) return std::string(workingHardInLowPowerMode);
    return std::string(workingHard);
}

std::optional<std::string> Lines::noCulpritLine(const Strain& strain,
                                                const std::optional<Entity>& topApp) {
    if (!strain.memory && !strain.cpu && !strain.disk) return std::nullopt;
    if (!topApp) return std::string(nobodyToBlame);
    const Table table = strain.memory ? Table(memoryNoCulprit)
                        : strain.cpu  ? Table(cpuNoCulprit)
                                      : Table(diskNoCulprit);
    // "Firefox" has 7 characters and 7 % 2 is 1, so it gets the second line, and keeps it for as
    // long as the same strain lasts.
    const std::string_view line = table[characterCount(topApp->displayName) % table.size()];
    std::string text(line);
    replaceAll(text, "{app}", topApp->displayName);
    return text;
}

}  // namespace yipp
