#include "core/sampling/unit_disk_calculator.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_unit_disk_source.hpp"

namespace yipp {
namespace {

using testing::FakeUnitDiskSource;

ProcessSample member(int32_t pid, std::optional<std::string> unit) {
    ProcessSample sample;
    sample.process.identity.pid = pid;
    sample.process.cpuUnit = std::move(unit);
    return sample;
}

Entity entity(const std::string& name, bool isApp, std::vector<ProcessSample> members) {
    return Entity(isApp ? EntityKey::app(name) : EntityKey::process("/usr/bin/" + name), name,
                  isApp ? std::optional<std::string>("/apps/" + name) : std::nullopt, std::nullopt,
                  std::move(members), true);
}

// An editor in two units, a lone tool in a third unit, and a process in no unit.
std::vector<Entity> tick() {
    return {entity("Editor", true,
                   {member(1, "0::/a.scope"), member(2, "0::/a.scope"), member(3, "0::/b.scope")}),
            entity("tool", false, {member(4, "0::/c.scope")}),
            entity("shell", false, {member(5, std::nullopt)})};
}

TEST(UnitDiskCalculator, EachAppUnitReadOnceItsGrowthOverTheTimeBetween) {
    const auto source = std::make_shared<FakeUnitDiskSource>();
    UnitDiskCalculator calculator(source);
    source->bytes = {{"0::/a.scope", 1000}, {"0::/b.scope", 50}, {"0::/c.scope", 7}};

    std::vector<Entity> first = tick();
    EXPECT_EQ(calculator.credit(first, 10),
              (std::unordered_set<std::string>{"0::/a.scope", "0::/b.scope"}));
    EXPECT_EQ(first[0].diskBytesPerSecond, 0.0) << "nothing to compare with yet";
    std::sort(source->reads.begin(), source->reads.end());
    EXPECT_EQ(source->reads, (std::vector<std::string>{"0::/a.scope", "0::/b.scope"}))
        << "once per unit; a unit that makes no app is left to its processes";

    source->bytes = {{"0::/a.scope", 11'000}, {"0::/b.scope", 1050}, {"0::/c.scope", 9999}};
    std::vector<Entity> second = tick();
    calculator.credit(second, 15);
    EXPECT_DOUBLE_EQ(second[0].diskBytesPerSecond, (10'000.0 + 1000.0) / 5);
    EXPECT_EQ(second[1].diskBytesPerSecond, 0.0);
    EXPECT_EQ(second[2].diskBytesPerSecond, 0.0);
}

TEST(UnitDiskCalculator, OddStepsCountNothingForThatTick) {
    const struct {
        const char* step;
        std::optional<uint64_t> bytes;  // none: the unit is not counted
        double now;
        double rate;
        bool counted;
    } steps[] = {
        {"first seen", 5000, 10, 0, true},
        {"growing", 6000, 12, 500, true},
        {"time stands still", 7000, 12, 0, true},
        {"the counter went back (a new unit of the same name)", 10, 14, 0, true},
        {"growing again", 110, 15, 100, true},
        {"not counted", std::nullopt, 16, 0, false},
        {"counted again: first seen", 500, 17, 0, true},
    };
    const auto source = std::make_shared<FakeUnitDiskSource>();
    UnitDiskCalculator calculator(source);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        source->bytes.clear();
        if (s.bytes) source->bytes["0::/a.scope"] = *s.bytes;
        std::vector<Entity> entities{entity("Editor", true, {member(1, "0::/a.scope")})};
        EXPECT_EQ(calculator.credit(entities, s.now).size(), s.counted ? 1u : 0u);
        EXPECT_DOUBLE_EQ(entities[0].diskBytesPerSecond, s.rate);
    }
    calculator.reset();
    source->bytes["0::/a.scope"] = 99'999;
    std::vector<Entity> entities{entity("Editor", true, {member(1, "0::/a.scope")})};
    calculator.credit(entities, 30);
    EXPECT_EQ(entities[0].diskBytesPerSecond, 0.0) << "reset forgets the counters";

    UnitDiskCalculator withoutSource(nullptr);
    EXPECT_TRUE(withoutSource.credit(entities, 40).empty());
}

}  // namespace
}  // namespace yipp
