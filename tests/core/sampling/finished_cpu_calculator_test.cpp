#include "core/sampling/finished_cpu_calculator.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/fakes/fake_unit_cpu_source.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

constexpr uint64_t ms = 1'000'000;  // nanoseconds
constexpr const char* unit =
    "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
    "app-gnome-org.example.Busy-42.scope";

// One process of one tick: which entity it joins and what its stat line says.
struct Proc {
    int32_t pid = 0;
    int32_t ppid = 1;
    uint64_t cpu = 0;       // ms
    uint64_t children = 0;  // ms
    std::string entity = "lone";
    bool inUnit = false;
    bool serviceManager = false;
    double cpuPercent = 0;  // what the per-process reading gave
    uint64_t start = 0;     // microseconds; 0: one fixed per pid
};

// Entities in the order their first member appears; "app..." entities are apps.
std::vector<Entity> entitiesOf(const std::vector<Proc>& procs) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<ProcessSample>> members;
    for (const Proc& proc : procs) {
        RawProcess process =
            testing::rawProcess(proc.pid, "/usr/bin/" + proc.entity, proc.cpu * ms);
        process.ppid = proc.ppid;
        if (proc.start != 0) process.identity.startMicros = proc.start;
        process.reapedChildrenCpuNanos = proc.children * ms;
        if (proc.inUnit) process.cpuUnit = unit;
        process.serviceManager = proc.serviceManager;
        if (!members.contains(proc.entity)) order.push_back(proc.entity);
        members[proc.entity].push_back(testing::sample(process, proc.cpuPercent));
    }
    std::vector<Entity> entities;
    for (const std::string& name : order) {
        const bool app = name.starts_with("app");
        entities.emplace_back(app ? EntityKey::app(name) : EntityKey::process(name), name,
                              app ? std::optional<std::string>("/entries/" + name) : std::nullopt,
                              std::nullopt, members[name], true);
    }
    return entities;
}

std::map<std::string, double> finishedByEntity(const std::vector<Entity>& entities) {
    std::map<std::string, double> finished;
    for (const Entity& entity : entities) {
        if (entity.finishedCpuPercent != 0)
            finished[entity.displayName] = entity.finishedCpuPercent;
    }
    return finished;
}

struct Tick {
    std::vector<Proc> procs;
    std::optional<uint64_t> unitMs = std::nullopt;  // the unit's counter; nothing: gone
    std::map<std::string, double> finished = {};    // expected, per entity
};

struct CreditCase {
    const char* name;
    std::vector<Tick> ticks;  // two seconds apart
};

class FinishedCpuCredit : public ::testing::TestWithParam<CreditCase> {};

TEST_P(FinishedCpuCredit, CreditsOnlyWhatNoReadingSaw) {
    auto units = std::make_shared<testing::FakeUnitCpuSource>();
    FinishedCpuCalculator calculator(units, 4);
    double now = 100;
    for (std::size_t at = 0; at < GetParam().ticks.size(); ++at) {
        const Tick& tick = GetParam().ticks[at];
        SCOPED_TRACE(at);
        units->nanos.clear();
        if (tick.unitMs) units->nanos[unit] = *tick.unitMs * ms;
        std::vector<Entity> entities = entitiesOf(tick.procs);
        calculator.credit(entities, now);
        const auto finished = finishedByEntity(entities);
        ASSERT_EQ(finished.size(), tick.finished.size());
        for (const auto& [name, percent] : tick.finished) {
            ASSERT_TRUE(finished.contains(name)) << name;
            EXPECT_NEAR(finished.at(name), percent, 1e-9) << name;
        }
        for (const Entity& entity : entities) {
            double members = 0;
            for (const ProcessSample& member : entity.members) members += member.cpuPercent;
            EXPECT_NEAR(entity.cpuPercent, members + entity.finishedCpuPercent, 1e-9);
        }
        now += 2;
    }
}

const Proc shell{.pid = 100, .entity = "make"};

Proc with(Proc proc, uint64_t cpu, uint64_t children) {
    proc.cpu = cpu;
    proc.children = children;
    return proc;
}

Proc child(int32_t pid, int32_t ppid, uint64_t cpu, uint64_t children = 0,
           std::string entity = "cc") {
    return Proc{.pid = pid, .ppid = ppid, .cpu = cpu, .children = children, .entity = entity};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedCpuCredit,
    ::testing::Values(
        // 1 s of the child was seen; it ran 0.4 s more before it ended: 0.4 s in 2 s.
        CreditCase{"ChildSeenThenReaped",
                   {{{with(shell, 0, 0), child(101, 100, 1000)}},
                    {{with(shell, 0, 1400)}, {}, {{"make", 20.0}}}}},
        // Started during the watch: its 0.3 s before it was first seen never showed either.
        CreditCase{"ChildBornDuringTheWatchSeenOnceThenReaped",
                   {{{with(shell, 0, 0)}},
                    {{with(shell, 0, 0), child(101, 100, 300)}},
                    {{with(shell, 0, 1000)}, {}, {{"make", 50.0}}}}},
        CreditCase{"ChildNeverSeen",
                   {{{with(shell, 0, 0)}}, {{with(shell, 0, 600)}, {}, {{"make", 30.0}}}}},
        // The child reaped its own child, then ended: both last readings were seen.
        CreditCase{"TwoGenerationsEndTogether",
                   {{{with(shell, 0, 0), child(101, 100, 200), child(102, 101, 100)}},
                    {{with(shell, 0, 800)}, {}, {{"make", 25.0}}}}},
        // A grandchild the child reaped is the child's entity's finished work.
        CreditCase{"GrandchildReapedByALivingChild",
                   {{{with(shell, 0, 0), child(101, 100, 200)}},
                    {{with(shell, 0, 0), child(101, 100, 400, 600)}, {}, {{"cc", 30.0}}}}},
        // Backwards: nothing; then the smaller value is the new reading.
        CreditCase{"CounterGoesBackwards",
                   {{{with(shell, 0, 1000)}},
                    {{with(shell, 0, 500)}},
                    {{with(shell, 0, 900)}, {}, {{"make", 20.0}}}}},
        CreditCase{
            "ParentIsTheServiceManager",
            {{{Proc{.pid = 50, .entity = "systemd", .serviceManager = true}}},
             {{Proc{.pid = 50, .children = 900, .entity = "systemd", .serviceManager = true}}}}},
        // The unit's counter has the child already: 0.6 s once, not twice.
        CreditCase{"ParentInsideAnAppUnit",
                   {{{Proc{.pid = 100, .entity = "app", .inUnit = true},
                      Proc{.pid = 101, .ppid = 100, .cpu = 100, .entity = "app", .inUnit = true}},
                     10'000},
                    {{Proc{.pid = 100, .children = 700, .entity = "app", .inUnit = true}},
                     10'600,
                     {{"app", 30.0}}}}},
        // An app's process ended outside its parent's unit-less world: its last moments are
        // in the unit's counter, so the parent gets none of that tick's growth.
        CreditCase{"ChildInACountedUnitReapedByAParentOutside",
                   {{{with(shell, 0, 0),
                      Proc{.pid = 101, .ppid = 100, .cpu = 100, .entity = "app", .inUnit = true},
                      Proc{.pid = 102, .entity = "app", .inUnit = true}},
                     1'000},
                    {{with(shell, 0, 300), Proc{.pid = 102, .entity = "app", .inUnit = true}},
                     1'300,
                     {{"app", 15.0}}}}},
        // A child nobody could see for long (another user's) gives at most what 4 cores do.
        CreditCase{"AtMostWhatTheMachineCouldDo",
                   {{{with(shell, 0, 0)}}, {{with(shell, 0, 3'600'000)}, {}, {{"make", 400.0}}}}},
        // A pid reused by a new process: the parent that was there is gone, no growth to take.
        CreditCase{"PidReusedByANewParent",
                   {{{with(shell, 0, 0)}},
                    {{Proc{.pid = 100, .children = 500, .entity = "other", .start = 7}}}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace yipp
