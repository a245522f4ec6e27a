#include "core/kills/kill_attribution.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

constexpr uint64_t MB = 1'000'000;

TrackedProcess tracked(int32_t pid, const std::string& app, uint64_t memory,
                       std::optional<std::string> cgroup = std::nullopt) {
    return TrackedProcess{ProcessIdentity{pid, 1'000'000ULL * static_cast<uint64_t>(pid), 0},
                          EntityKey::app(app), app, memory, std::move(cgroup)};
}

KillReport named(const std::string& app, uint64_t memory, uint32_t count = 1,
                 std::optional<std::string> unit = std::nullopt) {
    KillReport report;
    report.entity = EntityKey::app(app);
    report.displayName = app;
    report.memoryBytes = memory;
    report.count = count;
    report.unit = std::move(unit);
    return report;
}

KillReport something(uint32_t count = 1, std::optional<std::string> unit = std::nullopt) {
    KillReport report;
    report.count = count;
    report.unit = std::move(unit);
    return report;
}

struct Case {
    const char* name;
    std::vector<TrackedProcess> vanished;
    KillEvidence evidence;
    std::vector<KillReport> expected;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"no counter moved: nothing, however much vanished",
         {tracked(10, "firefox", 1900 * MB)},
         {},
         {}},
        {"the kernel counter moved and one entity vanished: it is named with its memory",
         {tracked(10, "firefox", 1500 * MB), tracked(11, "firefox", 400 * MB)},
         {1, {}, {}},
         {named("firefox", 1900 * MB)}},
        {"the kernel counter moved and nothing vanished: something was killed",
         {},
         {1, {}, {}},
         {something()}},
        {"the kernel counter moved and two entities vanished: no guess, even by size",
         {tracked(10, "firefox", 1900 * MB), tracked(20, "gimp", 10 * MB)},
         {2, {}, {}},
         {something(2)}},
        {"a unit's counter names its own vanished process over another that vanished",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope"),
          tracked(20, "gimp", 10 * MB, "/app-gimp.scope")},
         {1, {{"/app-gimp.scope", 1}}, {"/app-gimp.scope"}},
         {named("gimp", 10 * MB, 1, "/app-gimp.scope")}},
        {"within one unit the biggest of its vanished entities is named",
         {tracked(10, "small", 5 * MB, "/session.scope"),
          tracked(20, "big", 700 * MB, "/session.scope")},
         {1, {{"/session.scope", 1}}, {"/session.scope"}},
         {named("big", 700 * MB, 1, "/session.scope")}},
        {"a unit's counter moved but none of its processes vanished: something in that unit",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope")},
         {1, {{"/build.scope", 1}}, {"/build.scope"}},
         {something(1, "/build.scope")}},
        {"kernel kills beyond the units' fall to the one entity left over",
         {tracked(10, "gimp", 10 * MB, "/app-gimp.scope"), tracked(20, "firefox", 1900 * MB)},
         {2, {{"/app-gimp.scope", 1}}, {"/app-gimp.scope"}},
         {named("gimp", 10 * MB, 1, "/app-gimp.scope"), named("firefox", 1900 * MB)}},
        {"a process whose unit's counter stood still was not the one killed",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope")},
         {1, {}, {"/app-firefox.scope"}},
         {something()}},
        {"a unit counter with the kernel counter unread still names its process",
         {tracked(10, "gimp", 10 * MB, "/app-gimp.scope")},
         {0, {{"/app-gimp.scope", 3}}, {"/app-gimp.scope"}},
         {named("gimp", 10 * MB, 3, "/app-gimp.scope")}},
    };
    return table;
}

TEST(KillAttribution, NamesOnlyWhatTheEvidenceSupports) {
    for (const Case& c : cases()) {
        EXPECT_EQ(attributeKills(c.vanished, c.evidence), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace yipp
