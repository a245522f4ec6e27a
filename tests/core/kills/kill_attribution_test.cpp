/*
 * Feeds attributeKills a table of vanished processes, counter movements and living processes, and
 * compares the reports it returns. Kills counted by a unit are matched to vanished processes of
 * that unit; what the kernel counted beyond them falls to the processes left over. A name is
 * expected only when a single entity fits or the kernel's log gives the victim, otherwise the
 * report stays anonymous.
 */
#include "core/kills/kill_attribution.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace yipp {
namespace {

constexpr uint64_t MB = 1'000'000;

// The identity's second field is the pid times a million, so pid 10 gets 10,000,000 and two
// different pids never share an identity. Without a cgroup the process can be matched only through
// the kernel's counter or its log.
TrackedProcess tracked(int32_t pid, const std::string& app, uint64_t memory,
                       std::optional<std::string> cgroup = std::nullopt, bool grew = false) {
    return TrackedProcess{ProcessIdentity{pid, 1'000'000ULL * static_cast<uint64_t>(pid), 0},
                          EntityKey::app(app),
                          app,
                          memory,
                          std::move(cgroup),
                          grew};
}

// Marks the process as having grown. That makes a lone vanished process a credible victim and,
// when the growing one is still living, casts doubt on a flat one that vanished from the same
// cgroup.
TrackedProcess growing(int32_t pid, const std::string& app, uint64_t memory,
                       std::optional<std::string> cgroup = std::nullopt) {
    return tracked(pid, app, memory, std::move(cgroup), true);
}

// units holds how far each cgroup's counter rose, while read lists the cgroups whose counter was
// read at all. A cgroup in read but absent from units stood still, which rules out its processes;
// one in neither is unknown, and its processes can still be named. That is why firefox is ruled
// out when its scope is in read, and named when read is empty.
KillEvidence evidence(uint64_t kernel, std::map<std::string, uint64_t> units = {},
                      std::set<std::string> read = {}, std::vector<AnnouncedKill> logged = {}) {
    return KillEvidence{kernel, std::move(units), std::move(read), std::move(logged)};
}

// memory is the entity's total, not one process's: firefox at 1500 MB and 400 MB is expected as
// one report of 1900 MB. count is the number of kills, so it stays 1 there although two processes
// vanished.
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

// Leaves the entity, name and memory at their defaults, so that a guess slipping into a report
// that should name nobody does not match.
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
    // Compared in order: in the table a unit's kill comes before one known only from the kernel,
    // and a logged victim before what the counters give.
    std::vector<KillReport> expected;
    // Processes still running after the kill. One that grew in the same cgroup makes a flat
    // vanished process doubtful; one in another cgroup does not, as with gimp growing while
    // firefox vanished.
    std::vector<TrackedProcess> living = {};
};

// Worked through for kills beyond a unit's: the kernel counts 2 and /app-gimp.scope accounts for
// 1, so 2 - 1 = 1 is left, and with gimp's process used up firefox is the single candidate. Where
// the kernel's figure is 0 but the unit's rose by 3, the unit's count stands alone and the report
// carries 3.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"no counter moved: nothing, however much vanished",
         {tracked(10, "firefox", 1900 * MB)},
         evidence(0),
         {}},
        {"the kernel counter moved and one entity vanished: it is named with its memory",
         {tracked(10, "firefox", 1500 * MB), tracked(11, "firefox", 400 * MB)},
         evidence(1),
         {named("firefox", 1900 * MB)}},
        {"the kernel counter moved and nothing vanished: something was killed",
         {},
         evidence(1),
         {something()}},
        {"the kernel counter moved and two entities vanished: no guess, even by size",
         {tracked(10, "firefox", 1900 * MB), tracked(20, "gimp", 10 * MB)},
         evidence(2),
         {something(2)}},
        {"a unit's counter names its own vanished process over another that vanished",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope"),
          tracked(20, "gimp", 10 * MB, "/app-gimp.scope")},
         evidence(1, {{"/app-gimp.scope", 1}}, {"/app-gimp.scope"}),
         {named("gimp", 10 * MB, 1, "/app-gimp.scope")}},
        {"within one unit two vanished entities: no guess, even by size (one may have exited)",
         {tracked(10, "small", 5 * MB, "/session.scope"),
          tracked(20, "big", 700 * MB, "/session.scope")},
         evidence(1, {{"/session.scope", 1}}, {"/session.scope"}),
         {something(1, "/session.scope")}},
        {"a unit's counter moved but none of its processes vanished: something in that unit",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope")},
         evidence(1, {{"/build.scope", 1}}, {"/build.scope"}),
         {something(1, "/build.scope")}},
        {"kernel kills beyond the units' fall to the one entity left over",
         {tracked(10, "gimp", 10 * MB, "/app-gimp.scope"), tracked(20, "firefox", 1900 * MB)},
         evidence(2, {{"/app-gimp.scope", 1}}, {"/app-gimp.scope"}),
         {named("gimp", 10 * MB, 1, "/app-gimp.scope"), named("firefox", 1900 * MB)}},
        {"a process whose unit's counter stood still was not the one killed",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope")},
         evidence(1, {}, {"/app-firefox.scope"}),
         {something()}},
        {"a unit counter with the kernel counter unread still names its process",
         {tracked(10, "gimp", 10 * MB, "/app-gimp.scope")},
         evidence(0, {{"/app-gimp.scope", 3}}, {"/app-gimp.scope"}),
         {named("gimp", 10 * MB, 3, "/app-gimp.scope")}},
        // A normal exit beside a kill in one memory cgroup: the one that exited was bigger at
        // its last reading, the one killed was growing.
        {"an exit and a kill in one unit: no guess",
         {tracked(10, "innocent", 32 * MB, "/box"), growing(20, "hog", 7 * MB, "/box")},
         evidence(1, {{"/box", 1}}, {"/box"}),
         {something(1, "/box")}},
        {"a lone vanished process that stayed flat while another in its unit grew: no guess",
         {tracked(10, "innocent", 32 * MB, "/box")},
         evidence(1, {{"/box", 1}}, {"/box"}),
         {something(1, "/box")},
         {growing(20, "hog", 7 * MB, "/box")}},
        {"the same with only the kernel's counter to go by",
         {tracked(10, "innocent", 32 * MB, "/box")},
         evidence(1),
         {something()},
         {growing(20, "hog", 7 * MB, "/box")}},
        {"a lone vanished process that grew is named, whatever else grew",
         {growing(20, "hog", 7 * MB, "/box")},
         evidence(1, {{"/box", 1}}, {"/box"}),
         {named("hog", 7 * MB, 1, "/box")},
         {growing(30, "other", 5 * MB, "/box")}},
        {"growth elsewhere casts no doubt",
         {tracked(10, "firefox", 1900 * MB, "/app-firefox.scope")},
         evidence(1),
         {named("firefox", 1900 * MB)},
         {growing(20, "gimp", 5 * MB, "/app-gimp.scope")}},
        {"the kernel's log names its victim among an exit beside it",
         {tracked(10, "innocent", 32 * MB, "/box"), growing(20, "hog", 7 * MB, "/box")},
         evidence(1, {{"/box", 1}}, {"/box"}, {{20, "hog"}}),
         {named("hog", 7 * MB, 1, "/box")}},
        {"a logged victim that is no candidate is something; the rest goes by the counters",
         {tracked(10, "firefox", 1900 * MB)},
         evidence(2, {}, {}, {{999, "sshd"}}),
         {something(), named("firefox", 1900 * MB)}},
    };
    return table;
}

TEST(KillAttribution, NamesOnlyWhatTheEvidenceSupports) {
    for (const Case& c : cases()) {
        EXPECT_EQ(attributeKills(c.vanished, c.evidence, c.living), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace yipp
