#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date.hpp"
#include "core/judgement/verdict.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/machine_state.hpp"

namespace yipp {

// What the dog says: the line tables, how a line is picked and filled, and the machine-wide
// comments. The tables hold the placeholders "{app}", "{value}" and "{duration}".
struct Lines {
    using Table = std::span<const std::string_view>;

    static const std::array<std::string_view, 6> napping;
    static const std::array<std::string_view, 6> proud;
    static const std::array<std::string_view, 5> sulking;
    static const std::array<std::string_view, 5> sniffing;
    static const std::array<std::string_view, 5> memoryGrowl;
    static const std::array<std::string_view, 6> cpuGrowl;
    static const std::array<std::string_view, 6> memoryBark;
    static const std::array<std::string_view, 7> cpuBark;
    static const std::array<std::string_view, 5> diskGrowl;
    static const std::array<std::string_view, 6> diskBark;
    static const std::array<std::string_view, 5> runaway;
    // For an app of a single process, which has no helpers to blame.
    static const std::array<std::string_view, 5> loneRunaway;

    static const std::array<std::string_view, 2> memoryNoCulprit;
    static const std::array<std::string_view, 2> cpuNoCulprit;
    static const std::array<std::string_view, 2> diskNoCulprit;
    static const std::string_view nobodyToBlame;

    static const std::string_view shortOnMemory;
    static const std::string_view waitingOnDisk;
    static const std::string_view runningHot;
    static const std::string_view workingHardOnBattery;
    static const std::string_view workingHardInLowPowerMode;
    static const std::string_view workingHard;

    // The growling and the barking table about one resource.
    static Table growlTable(Resource resource);
    static Table barkTable(Resource resource);

    // A bark table followed by the skin's extra bark lines; the views borrow from both.
    static std::vector<std::string_view> barkPool(Table barkTable,
                                                  std::span<const std::string> extraBarkLines);

    // The line at |seed| modulo the pool size; the seed is a breach id, or hourSeed without one.
    // An empty pool gives the empty text.
    static std::string_view pick(Table pool, int64_t seed);

    // Whole hours since 2001-01-01 00:00:00 UTC, so the line changes once an hour.
    static int64_t hourSeed(Date now);

    // Replaces "{app}" (absent: "Something"), then "{value}", then "{duration}" (absent: empty).
    static std::string fill(std::string_view line, std::optional<std::string_view> app,
                            std::optional<std::string_view> value = std::nullopt,
                            std::optional<std::string_view> duration = std::nullopt);

    // What strains the machine: memory first, then heat, battery, low-power mode, plain work,
    // and the disk last. None without strain.
    static std::optional<std::string> strainLine(const Strain& strain, const MachineState& machine);

    // For a strained machine with nobody to blame: the busiest app (`topApp`, none without
    // entities) named in the memory, CPU or disk table, in that order, chosen by its name's
    // length. None without strain.
    static std::optional<std::string> noCulpritLine(const Strain& strain,
                                                    const std::optional<Entity>& topApp);
};

}  // namespace yipp
